#pragma once

#include <string>

#include "catalogue/StoriesList.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

// A story's description panel: the localised name, character name and description, with
// the story's controls shown and the "no story" placeholder hidden once a story is set.
class ShowDescription : public Component {
  public:
    Ref<TextLabel> title;
    Ref<TextLabel> character;
    Ref<TextLabel> description;
    Ref<SceneObject> noStory;
    Ref<SceneObject> talkButtons;
    StoriesList::StoryPtr story;

    // Fills the panel from `story` in the language of the preference "Language".
    void Show();

  private:
    // What the labels were last filled with: the same story in the same language leaves
    // them as they are (the stories list fills its cards again at every re-ordering).
    StoriesList::StoryPtr shownStory_;
    std::string shownLanguage_;
};

}  // namespace wf
