#include "catalogue/StoryUISpawner.h"

#include <fmt/format.h>

#include "app/LanguageCode.h"
#include "catalogue/LoadStoryScene.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/ShowDescription.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"

namespace wf {

namespace {
// A card is filled again at every re-ordering: the label keeps its memory and is left
// alone when the text is the same.
void SetLabel(TextLabel& label, std::string_view text) {
    if (label.text != text) {
        label.text.assign(text);
    }
}
}  // namespace

std::string StoryUISpawner::DistanceText(float kilometres) {
    if (kilometres < 0.0f) {
        return "No GPS";
    }
    return fmt::format("{:.2f} km", kilometres);
}

bool StoryUISpawner::IsSafeThumbnailId(const std::string& storyId) {
    return storyId.find("..") == std::string::npos &&
           storyId.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void StoryUISpawner::Spawn(StoriesList::StoryPtr record) {
    Engine& engine = GetEngine();
    Log& log = engine.GetLog();
    story = std::move(record);
    if (!story) {
        log.Warning("No story available");
        return;
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    std::string distanceText = DistanceText(story->distance);

    // The picture for the thumbnail, or nullptr (the log line is written in any case).
    auto loadThumbnail = [&]() -> PicturePtr {
        const std::string path = "Thumbnail/" + story->StoryId;
        log.Info(path);
        if (!IsSafeThumbnailId(story->StoryId)) {
            story->WarnOnce(log, "thumbnail",
                            "Story id \"" + story->StoryId +
                                "\" cannot name a thumbnail (it has \"..\", a slash, a "
                                "backslash or a NUL); no picture is shown");
            return nullptr;
        }
        // A broken picture file costs the card its thumbnail, not the rest of the card.
        try {
            return engine.GetResources().LoadPicture(path);
        } catch (const std::exception& e) {
            story->WarnOnce(log, "thumbnail", e.what());
            return nullptr;
        }
    };

    // The same story, language, distance text and state as the last fill: the card shows
    // all of it already, but for a thumbnail that was missing, which is looked for again.
    if (filled_ && story == shownStory_ && language == shownLanguage_ &&
        distanceText == shownDistance_ && story->isDisabled == shownDisabled_) {
        if (hasImage_) {
            if (shownPicture_) {
                log.Info("Thumbnail/" + story->StoryId);
            } else if (PicturePtr found = loadThumbnail()) {
                if (ImageWidget* picture = image.Get()) {
                    picture->picture = found;
                }
                shownPicture_ = std::move(found);
            }
        }
        return;
    }

    // Each reference is taken once: a card is filled again at every re-ordering.
    if (LoadStoryScene* open = storySceneData.Get(); open != nullptr && open->story != story) {
        open->story = story;
    }
    if (SceneObject* panel = disabledPanel.Get()) {
        panel->SetShown(story->isDisabled);
    }
    if (TextLabel* label = distance.Get()) {
        SetLabel(*label, distanceText);
    }
    if (!filled_ || story != shownStory_ || language != shownLanguage_) {
        if (TextLabel* label = storyName.Get()) {
            SetLabel(*label, story->TextIn(story->StoryName, language, log));
        }
        if (TextLabel* label = characterName.Get()) {
            SetLabel(*label, story->TextIn(story->CharacterName, language, log));
        }
    }
    ImageWidget* picture = image.Get();
    if (picture != nullptr) {
        picture->picture = loadThumbnail();
    }
    if (ShowDescription* panel = description.Get()) {
        if (panel->story != story) {
            panel->story = story;
        }
        panel->Show();
    }
    if (OpenMaps* link = directions.Get()) {
        link->lat = story->Latitude;
        link->lon = story->Longitude;
    }
    filled_ = true;
    shownStory_ = story;
    shownLanguage_ = language;
    shownDistance_ = std::move(distanceText);
    shownDisabled_ = story->isDisabled;
    hasImage_ = picture != nullptr;
    shownPicture_ = picture != nullptr ? picture->picture : nullptr;
}

}  // namespace wf
