#include "catalogue/ShowDescription.h"

#include "app/LanguageCode.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"

namespace wf {

namespace {
// Cards are filled again at every re-ordering: the label keeps its memory and is left
// alone when the text is the same.
void SetLabel(TextLabel& label, std::string_view text) {
    if (label.text != text) {
        label.text.assign(text);
    }
}
}  // namespace

void ShowDescription::Show() {
    Engine& engine = GetEngine();
    if (!story) {
        engine.GetLog().Warning("No story available");
        return;
    }
    if (SceneObject* buttons = talkButtons.Get()) {
        buttons->Show();
    }
    if (SceneObject* placeholder = noStory.Get()) {
        placeholder->Hide();
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    if (story == shownStory_ && language == shownLanguage_) {
        return;
    }
    Log& log = engine.GetLog();
    if (TextLabel* label = title.Get()) {
        SetLabel(*label, story->TextIn(story->StoryName, language, log));
    }
    if (TextLabel* label = character.Get()) {
        SetLabel(*label, story->TextIn(story->CharacterName, language, log));
    }
    if (TextLabel* label = description.Get()) {
        SetLabel(*label, story->TextIn(story->Description, language, log));
    }
    shownStory_ = story;
    shownLanguage_ = language;
}

}  // namespace wf
