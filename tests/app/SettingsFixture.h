#pragma once

#include <string>

#include "app/SettingsFile.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {

// A scene fixture with direct access to the settings file, as the device would hold it.
class SettingsFixture : public SceneFixture {
  protected:
    std::string SettingsPath() const { return files_.CachePath() + "/cachedinfo.json"; }
    std::string BrokenPath() const { return SettingsPath() + ".broken"; }
    bool SettingsExist() const { return files_.Exists(SettingsPath()); }
    std::string ReadSettings() const { return files_.ReadText(SettingsPath()); }
    void WriteSettings(const std::string& text) { files_.WriteText(SettingsPath(), text); }
    void RemoveSettings() { files_.Remove(SettingsPath()); }
    std::string LanguagePref() const { return prefs_.GetString("Language"); }
};

}  // namespace wf::test
