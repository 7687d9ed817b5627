#pragma once

#include <cstdint>
#include <string>

#include "app/SettingsFollower.h"
#include "platform/Json.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

// Keeps a fixed interface text in the settings file's language: at start, when shown
// again, and in every frame in which the file was read anew it takes the file as read
// (SettingsFrameRead, which it follows), so a change of language shows in the frame it is
// made in, or by the next frame for a change made by someone else. A frame in which the
// file is as it was costs a label nothing.
// A language outside the five, or no readable file, leaves the label as it is.
class TextChange : public SettingsFollower {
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

  private:
    void Refresh() override;
    const std::string* TextFor(const std::string& code) const;

    std::string language;
    bool seen_ = false;
};

}  // namespace wf
