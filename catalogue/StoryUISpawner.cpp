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

    if (storySceneData) {
        storySceneData->story = story;
    }
    if (disabledPanel) {
        disabledPanel->SetShown(story->isDisabled);
    }
    if (distance) {
        distance->SetText(DistanceText(story->distance));
    }
    if (storyName) {
        storyName->SetText(story->InLanguage(story->StoryName, language, log));
    }
    if (characterName) {
        characterName->SetText(story->InLanguage(story->CharacterName, language, log));
    }
    if (image) {
        const std::string path = "Thumbnail/" + story->StoryId;
        log.Info(path);
        if (!IsSafeThumbnailId(story->StoryId)) {
            story->WarnOnce(log, "thumbnail",
                            "Story id \"" + story->StoryId +
                                "\" cannot name a thumbnail (it has \"..\", a slash, a "
                                "backslash or a NUL); no picture is shown");
            image->picture = nullptr;
        } else {
            // A broken picture file costs the card its thumbnail, not the rest of the card.
            try {
                image->picture = engine.GetResources().LoadPicture(path);
            } catch (const std::exception& e) {
                image->picture = nullptr;
                story->WarnOnce(log, "thumbnail", e.what());
            }
        }
    }
    if (description) {
        description->story = story;
        description->Show();
    }
    if (directions) {
        directions->lat = story->Latitude;
        directions->lon = story->Longitude;
    }
}

}  // namespace wf
