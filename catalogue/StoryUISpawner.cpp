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
// "0.30 km": DistanceText and a card's refresh write the same text.
constexpr char kDistanceFormat[] = "{:.2f} km";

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
    return fmt::format(kDistanceFormat, kilometres);
}

bool StoryUISpawner::IsSafeThumbnailId(const std::string& storyId) {
    return storyId.find("..") == std::string::npos &&
           storyId.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string StoryUISpawner::ThumbnailPath(std::string_view storyId) {
    std::string path = "Thumbnail/";
    path += storyId;
    return path;
}

PicturePtr StoryUISpawner::FindThumbnail(Engine& engine, const StoriesList::Story& story) {
    engine.GetLog().Info(ThumbnailPath(story.StoryId));  // whether or not there is a picture
    return LoadThumbnail(engine, story);
}

void StoryUISpawner::ThumbnailWhenShown(Engine& engine, ImageWidget& picture, bool line) {
    const StoriesList::StoryPtr& shown = story;
    if (line) {
        engine.GetLog().Info(ThumbnailPath(shown->StoryId));
    }
    picture.picture = nullptr;
    picture.pictureSource = nullptr;
    if (!IsSafeThumbnailId(shown->StoryId)) {
        LoadThumbnail(engine, *shown);  // its warning, now: no file is looked at
        return;
    }
    // The engine outlives its scenes' cards; the record is shared with the source.
    picture.pictureSource = [&engine, record = shown] { return LoadThumbnail(engine, *record); };
}

void StoryUISpawner::LookAgainWhenShown(Engine& engine, bool line) {
    if (ImageWidget* picture = image.Get(); picture != nullptr && story) {
        ThumbnailWhenShown(engine, *picture, line);
    }
}

void StoryUISpawner::LogFill(Engine& engine, const StoryUISpawner& card,
                             const StoriesList::Story& story, const std::string& language) {
    Log& log = engine.GetLog();
    // The names' and the description's texts share the story's one warning per language.
    if (card.storyName || card.characterName || card.description) {
        story.TextIn(story.StoryName, language, log);
    }
    if (card.image) {
        log.Info(ThumbnailPath(story.StoryId));
        if (!IsSafeThumbnailId(story.StoryId)) {
            LoadThumbnail(engine, story);  // its warning, once: no file is looked at
        }
    }
}

PicturePtr StoryUISpawner::LoadThumbnail(Engine& engine, const StoriesList::Story& story) {
    Log& log = engine.GetLog();
    const std::string path = ThumbnailPath(story.StoryId);
    if (!IsSafeThumbnailId(story.StoryId)) {
        story.WarnOnce(log, "thumbnail",
                       "Story id \"" + story.StoryId +
                           "\" cannot name a thumbnail (it has \"..\", a slash, a "
                           "backslash or a NUL); no picture is shown");
        return nullptr;
    }
    // A broken picture file costs the card its thumbnail, not the rest of the card.
    try {
        return engine.GetResources().LoadPicture(path);
    } catch (const std::exception& e) {
        story.WarnOnce(log, "thumbnail", e.what());
        return nullptr;
    }
}

void StoryUISpawner::ShowFoundThumbnail(PicturePtr found) {
    if (!found) {
        return;
    }
    if (ImageWidget* picture = image.Get()) {
        picture->picture = found;
    }
    shownPicture_ = std::move(found);
}

std::optional<StoryUISpawner::ThumbnailStep> StoryUISpawner::Refresh(const std::string& language) {
    if (!filled_ || !story || story != shownStory_ || language != shownLanguage_) {
        return std::nullopt;
    }
    if (story->isDisabled != shownDisabled_) {
        if (SceneObject* panel = disabledPanel.Get()) {
            panel->SetShown(story->isDisabled);
        }
        shownDisabled_ = story->isDisabled;
    }
    // Formatted on the stack: most re-orderings leave most distances as they were.
    char buffer[32];
    std::string fallback;
    std::string_view distanceText = "No GPS";
    if (story->distance >= 0.0f) {
        const auto written =
            fmt::format_to_n(buffer, sizeof buffer, kDistanceFormat, story->distance);
        if (written.size <= sizeof buffer) {
            distanceText = std::string_view(buffer, written.size);
        } else {
            fallback = DistanceText(story->distance);
            distanceText = fallback;
        }
    }
    if (distanceText != shownDistance_) {
        if (TextLabel* label = distance.Get()) {
            SetLabel(*label, distanceText);
        }
        shownDistance_.assign(distanceText);
    }
    if (!hasImage_) {
        return ThumbnailStep::kNone;
    }
    if (thumbnailWhenShown) {
        // Not yet drawn (still to be looked for), or drawn: found or missing.
        const ImageWidget* picture = image.Get();
        const bool missing =
            picture != nullptr && !picture->pictureSource && picture->picture == nullptr;
        return missing ? ThumbnailStep::kLookAgain : ThumbnailStep::kLine;
    }
    return shownPicture_ ? ThumbnailStep::kLine : ThumbnailStep::kLookAgain;
}

void StoryUISpawner::Spawn(StoriesList::StoryPtr record) {
    Fill(std::move(record), true);
}

void StoryUISpawner::Show(StoriesList::StoryPtr record) {
    Fill(std::move(record), false);
}

void StoryUISpawner::Fill(StoriesList::StoryPtr record, bool lines) {
    Engine& engine = GetEngine();
    Log& log = engine.GetLog();
    story = std::move(record);
    if (!story) {
        log.Warning("No story available");
        return;
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    // The same story in the same language as the last fill (a card kept by a re-ordering,
    // moved or not): the names, picture, description and links are shown already.
    if (const auto step = Refresh(language)) {
        if (*step == ThumbnailStep::kLine && lines) {
            log.Info(ThumbnailPath(story->StoryId));
        } else if (*step == ThumbnailStep::kLookAgain && thumbnailWhenShown) {
            LookAgainWhenShown(engine, lines);
        } else if (*step == ThumbnailStep::kLookAgain) {
            ShowFoundThumbnail(lines ? FindThumbnail(engine, *story)
                                     : LoadThumbnail(engine, *story));
        }
        return;
    }
    std::string distanceText = DistanceText(story->distance);
    ImageWidget* picture = image.Get();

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
    if (TextLabel* label = storyName.Get()) {
        SetLabel(*label, story->TextIn(story->StoryName, language, log));
    }
    if (TextLabel* label = characterName.Get()) {
        SetLabel(*label, story->TextIn(story->CharacterName, language, log));
    }
    if (picture != nullptr && thumbnailWhenShown) {
        ThumbnailWhenShown(engine, *picture, lines);
    } else if (picture != nullptr) {
        picture->pictureSource = nullptr;
        picture->picture = lines ? FindThumbnail(engine, *story) : LoadThumbnail(engine, *story);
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
