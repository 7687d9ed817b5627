#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Json.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

class SettingsFrameRead;

// Keeps a fixed interface text in the settings file's language: at start and on every
// frame it takes the file as read in that frame (SettingsFrameRead), so a change of
// language shows by the next frame. The shared read numbers its readings, so a frame in
// which the file is as it was costs a comparison of two numbers.
// A language outside the five, or no readable file, leaves the label as it is.
class TextChange : public Component {
  public:
    Ref<TextLabel> textToTranslate;
    std::string textEnglish;
    std::string textPortuguese;
    std::string textFrench;
    std::string textSpanish;
    std::string textItalian;

    const std::string& CurrentLanguage() const { return language; }
    // The settings file as this label last took it (shared by every label of the engine).
    const Json& SavedJson() const;
    const std::string& Path() const;
    const std::string& JsonString() const;

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Refresh();
    const std::string* TextFor(const std::string& code) const;

    std::string language;
    SettingsFrameRead* read_ = nullptr;
    // The reading last applied; 0 is before the first.
    uint64_t seenVersion_ = 0;
    bool seen_ = false;
};

}  // namespace wf
