#include "catalogue/ShowDescription.h"

#include "app/LanguageCode.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"

namespace wf {

void ShowDescription::Show() {
    Engine& engine = GetEngine();
    if (!story) {
        engine.GetLog().Warning("No story available");
        return;
    }
    if (talkButtons) {
        talkButtons->Show();
    }
    if (noStory) {
        noStory->Hide();
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    Log& log = engine.GetLog();
    if (title) {
        title->SetText(story->InLanguage(story->StoryName, language, log));
    }
    if (character) {
        character->SetText(story->InLanguage(story->CharacterName, language, log));
    }
    if (description) {
        description->SetText(story->InLanguage(story->Description, language, log));
    }
}

}  // namespace wf
