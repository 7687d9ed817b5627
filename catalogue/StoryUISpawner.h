#pragma once

#include <string>

#include "catalogue/StoriesList.h"
#include "platform/Component.h"
#include "platform/ImageWidget.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

class LoadStoryScene;
class OpenMaps;
class ShowDescription;

// Fills a story card: names, thumbnail, distance or "No GPS", the out-of-reach overlay,
// the description panel, the directions link and the open-story control. Every field but
// `story` comes from the card's template and may be left empty; its step is then skipped.
class StoryUISpawner : public Component {
  public:
    Ref<TextLabel> characterName;
    Ref<TextLabel> storyName;
    Ref<ImageWidget> image;
    Ref<ShowDescription> description;
    Ref<OpenMaps> directions;
    Ref<LoadStoryScene> storySceneData;
    Ref<SceneObject> disabledPanel;
    Ref<TextLabel> distance;
    StoriesList::StoryPtr story;

    void Spawn(StoriesList::StoryPtr story);

    // "0.30 km" for a measured distance, "No GPS" while there is none (negative).
    static std::string DistanceText(float kilometres);
    // Whether a story id can name a thumbnail: no "..", slash, backslash or NUL, so the
    // resource path stays inside the thumbnails.
    static bool IsSafeThumbnailId(const std::string& storyId);

  private:
    // What the card was last filled with. The stories list fills its cards again at every
    // re-ordering, mostly with the stories they show, and with the position read once,
    // mostly with what they show already: then only the log line is written again, and
    // a card touches little of its memory (10,000 cards are far more than a cache).
    // A thumbnail that was missing is looked for again, as it may have been installed.
    StoriesList::StoryPtr shownStory_;
    std::string shownLanguage_;
    std::string shownDistance_;
    bool shownDisabled_ = false;
    bool hasImage_ = false;
    PicturePtr shownPicture_;
    bool filled_ = false;
};

}  // namespace wf
