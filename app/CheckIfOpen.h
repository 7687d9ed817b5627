#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Json.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// The first-run flow of the start scene. At start it reads the settings file, or creates
// it on the first run, and shows the language panel until the user has chosen a
// language; the language panel's controls call SaveLanguage, the tutorial control calls
// OpenTutorial, which shows the tutorial once and hides it on every later call.
class CheckIfOpen : public Component {
  public:
    Ref<SceneObject> languagePanel;
    Ref<SceneObject> tutorialPanel;
    // The current language code; the scene gives its first value. OpenTutorial takes the
    // settings file's, which the language dropdown may have changed since.
    std::string language;

    // Handler of the language panel's controls, each passing its own code.
    void SaveLanguage(const std::string& lang);
    // Handler of the control that opens the tutorial.
    void OpenTutorial();

    // "SelectedLanguage" as read at start.
    int32_t IsLangSel() const { return isLangSel; }
    // "WatchedTutorial" as read by the last OpenTutorial.
    int32_t TutorialWatched() const { return tutorialWatched; }
    const Json& SavedJson() const { return savedJson; }
    const std::string& Path() const { return path; }
    const std::string& JsonString() const { return jsonString; }

  protected:
    void OnStart() override;

  private:
    void WriteSettings(int watchedTutorial, int selectedLanguage);

    int32_t isLangSel = 0;
    int32_t tutorialWatched = 0;
    Json savedJson = Json::object();
    std::string path;
    std::string jsonString;
};

}  // namespace wf
