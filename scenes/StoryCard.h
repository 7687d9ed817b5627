#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenes/SceneInstantiator.h"
#include "scenes/UiText.h"

namespace wf {

// The story card, one template for every scene that shows one (the stories list's cards,
// the story scene's own card): a StoryUISpawner with "Thumbnail", "StoryName",
// "CharacterName" and the "Description" panel (ShowDescription: "Title", "Character",
// "Text", "NoStory" and "TalkButtons"), then the scene's own controls.
class StoryCard {
  public:
    struct Parts {
        // How many fixed texts one TextChangeSet on the card keeps in the language (a list
        // may hold thousands of cards); 0: each fixed text follows it on its own.
        size_t sharedTexts = 0;
        bool thumbnailWhenShown = false;
        bool descriptionHidden = false;
        std::vector<NodeDescription> talkButtons;  // in "Description/TalkButtons"
        std::vector<NodeDescription> after;        // the card's own children after the panel
        std::vector<NodeBinding> bindings;         // the card's, resolved from the card
    };

    // The card's description in `language`; instantiate it afresh onto each new card
    // object (SceneInstantiator::Fill).
    static NodeDescription Describe(std::string_view language, Parts parts);

    // A fixed text of the card: kept by the card's TextChangeSet when it has one, or by
    // a TextChange of its own. `text` must outlive the card (the scenes' constant texts).
    static std::function<void(SceneObject&)> FixedText(const UiText& text,
                                                       std::string_view language);
};

}  // namespace wf
