#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/StoriesList.h"
#include "platform/Component.h"
#include "platform/ImageWidget.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

class Engine;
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
    // The thumbnail's file is looked for when the card is first drawn (its picture's
    // source, see ImageWidget), not when it is filled: a list of thousands of cards reads
    // the thumbnails of those that come into view. The log line of the thumbnail is still
    // written at the fill; a broken picture file's warning comes when it is looked for.
    bool thumbnailWhenShown = false;

    void Spawn(StoriesList::StoryPtr story);
    // Spawn without its log lines: for a list that writes them for every story it lists,
    // whether a card shows it or not (LogFill), and fills its few cards as they are needed.
    void Show(StoriesList::StoryPtr story);
    // What filling `card` with `story` in `language` logs, without touching the card: the
    // story's warning for a missing language, the thumbnail's line (when the card has a
    // picture) and the warning for an id that cannot name a thumbnail, each warning once
    // per story.
    static void LogFill(Engine& engine, const StoryUISpawner& card, const StoriesList::Story& story,
                        const std::string& language);

    // What is left of a fill for the thumbnail of a card that keeps its story: nothing
    // (the card has no picture widget), the log line of a picture it shows, or looking
    // for a picture that was missing (it may have been installed since; logs the line).
    enum class ThumbnailStep { kNone, kLine, kLookAgain };
    // The first part of Spawn(story) for a card that shows `story` in `language` already:
    // brings the distance and the out-of-reach overlay up to date and gives the thumbnail
    // step left. Nothing when the card shows something else: it needs Spawn. The stories
    // list splits a fill this way to touch its cards in memory order and still write
    // their log lines in card order.
    std::optional<ThumbnailStep> Refresh(const std::string& language);
    // The kLookAgain step in two parts, so that a list can take the first in card order
    // without touching the card: the thumbnail's log line and picture (nullptr when there
    // is none, after a warning once per story for an unsafe id or a broken file), then
    // showing a picture that was found.
    static PicturePtr FindThumbnail(Engine& engine, const StoriesList::Story& story);
    void ShowFoundThumbnail(PicturePtr found);
    // The kLookAgain step of a card with thumbnailWhenShown: the log line (unless `line`
    // is false), and the picture looked for again when the card is next drawn.
    void LookAgainWhenShown(Engine& engine, bool line = true);
    // "Thumbnail/<id>": the resource of a story's thumbnail and its log line.
    static std::string ThumbnailPath(std::string_view storyId);

    // "0.30 km" for a measured distance, "No GPS" while there is none (negative).
    static std::string DistanceText(float kilometres);
    // Whether a story id can name a thumbnail: no "..", slash, backslash or NUL, so the
    // resource path stays inside the thumbnails.
    static bool IsSafeThumbnailId(const std::string& storyId);

  private:
    // The picture of a safe id, after a warning once per story for a broken file; no log
    // line.
    static PicturePtr LoadThumbnail(Engine& engine, const StoriesList::Story& story);
    // Logs the thumbnail's line and gives the image a source that looks the picture up
    // when the image is first drawn (none for an unsafe id, after its warning).
    void ThumbnailWhenShown(Engine& engine, ImageWidget& picture, bool line);
    // Spawn, with its log lines or without.
    void Fill(StoriesList::StoryPtr story, bool lines);

    // What the card was last filled with. The stories list fills its cards again at every
    // re-ordering, moving each card with its story: then only the distance, the overlay
    // and the log line can change, and a card touches little of its memory (10,000 cards
    // are far more than a cache).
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
