#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Json.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

// Keeps a fixed interface text in the settings file's language: at start and on every
// frame it takes the file as read in that frame (SettingsFrameRead), so a change of
// language shows by the next frame.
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
    const Json& SavedJson() const { return savedJson; }
    const std::string& Path() const { return path; }
    const std::string& JsonString() const { return jsonString; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Refresh();
    const std::string* TextFor(const std::string& code) const;

    std::string language;
    Json savedJson = Json::object();
    std::string path;
    std::string jsonString;
};

}  // namespace wf
