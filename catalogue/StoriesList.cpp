#include "catalogue/StoriesList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "catalogue/JSONImporter.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Engine.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"

namespace wf {

// --- Story ---------------------------------------------------------------------------

void StoriesList::Story::WarnOnce(Log& log, const std::string& key,
                                  const std::string& message) const {
    if (reported_.insert(key).second) {
        log.Warning(message);
    }
}

std::string StoriesList::Story::InLanguage(const Translation& map, const std::string& language,
                                           Log& log) const {
    return std::string(TextIn(map, language, log));
}

std::string_view StoriesList::Story::TextIn(const Translation& map, const std::string& language,
                                            Log& log) const {
    if (const auto it = map.find(language); it != map.end()) {
        return it->second;
    }
    auto fallback = map.find("en");
    if (fallback == map.end()) {
        fallback = map.begin();
    }
    WarnOnce(log, "language:" + language,
             "Story " + StoryId + " has no text for the language \"" + language + "\"; showing " +
                 (fallback == map.end() ? std::string("no text")
                                        : "the \"" + std::string(fallback->first) + "\" text"));
    return fallback == map.end() ? std::string_view() : std::string_view(fallback->second);
}

// --- StoriesList ---------------------------------------------------------------------

glm::vec2 StoriesList::SphereDistance(glm::vec2 pos1) {
    return {pos1.x * 110.574f, pos1.y * std::cos(pos1.x * 0.017453292f) * 111.32f};
}

bool StoriesList::ParseCoordinate(const std::string& text, float& value) {
    value = 0.0f;
    if (text.empty()) {
        return true;
    }
    // Decimal text only: from_chars alone would also take "inf", "nan" and exponents.
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    const auto result = ParseFloat(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

void StoriesList::OnStart() {
    Engine& engine = GetEngine();
    // Runs before any card exists, so it finds the scene's own location component.
    mapService = engine.FindFirst<OpenMaps>();
    std::string text;
    try {
        text = engine.GetResources().LoadText(storiesJSONResource);
        switch (storiesSource) {
            case Source::WithLocation:
                stories = JSONImporter::ImportStoriesWithLocation(text);
                break;
            case Source::WithoutLocation:
                stories = JSONImporter::ImportStoriesWithoutLocation(text);
                break;
            default:
                break;  // keeps the stories the scene gave
        }
    } catch (const std::exception& e) {
        throw PlatformError("Stories list \"" + Owner().Name() + "\" could not import \"" +
                            storiesJSONResource + "\": " + e.what());
    }
    for (const auto& story : stories) {
        SpawnStory(story);
    }
}

void StoriesList::OnUpdate() {
    if (mapService && mapService->hasGPSPosition && sortTimer < 0.0f) {
        OrderByLocation({mapService->mylat, mapService->mylon});
        sortTimer = sortTimeInterval;
    }
    sortTimer -= GetEngine().GetTime().deltaTime;
}

void StoriesList::OrderByLocation(glm::vec2 location) {
    Log& log = GetEngine().GetLog();
    const bool placed = std::fabs(location.x) <= 90.0f && std::fabs(location.y) <= 180.0f;
    if (!placed) {
        // Not a place on Earth (and never NaN, which fails both tests): nothing is near it.
        log.Warning("The phone's position (" + std::to_string(location.x) + ", " +
                    std::to_string(location.y) +
                    ") is not a latitude and longitude; every story stays out of reach");
    }
    const glm::vec2 here = SphereDistance(location);
    struct Keyed {
        float key;
        size_t index;
    };
    std::vector<Keyed> order;
    order.reserve(stories.size());
    for (size_t i = 0; i < stories.size(); ++i) {
        Story& story = *stories[i];
        float lat = 0.0f;
        float lon = 0.0f;
        const bool latOk = ParseCoordinate(story.Latitude, lat);
        const bool lonOk = ParseCoordinate(story.Longitude, lon);
        const bool inRange = std::fabs(lat) <= 90.0f && std::fabs(lon) <= 180.0f;
        const float d = latOk && lonOk && inRange && placed
                            ? glm::length(SphereDistance({lat, lon}) - here)
                            : std::numeric_limits<float>::quiet_NaN();
        if (!std::isfinite(d)) {
            // Unmeasurable: out of reach, without a distance, listed after the others.
            if (!latOk || !lonOk || !inRange) {
                story.WarnOnce(log, "coordinates",
                               "Story " + story.StoryId + " has a coordinate that is " +
                                   (!latOk || !lonOk ? "not a decimal number" : "out of range") +
                                   " (Latitude \"" + story.Latitude + "\", Longitude \"" +
                                   story.Longitude + "\"); it is listed last, out of reach");
            }
            story.distance = -1.0f;
            story.isDisabled = true;
            order.push_back({std::numeric_limits<float>::infinity(), i});
            continue;
        }
        story.distance = d;
        // Written so that a distance that is not a number is never near.
        story.isDisabled = !(d < disabledAtDistance);
        order.push_back({d, i});
    }
    // Equal distances keep catalogue order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    // The cards there are, first to last, take the stories nearest first: each is filled
    // anew as a fresh card from the template would be, without making its objects again
    // (a card's tree is the costly part of a re-ordering). Cards are made only for stories
    // beyond them, and a child that is no card, or one too many, goes.
    std::vector<StoryUISpawner*> cards;
    cards.reserve(order.size());
    for (const auto& child : Owner().Children()) {
        if (child->Destroyed()) {
            continue;
        }
        auto* card = child->GetComponent<StoryUISpawner>();
        if (card == nullptr || cards.size() == order.size()) {
            child->Destroy();
        } else {
            cards.push_back(card);
        }
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const StoryPtr& story = stories[order[i].index];
        if (i < cards.size()) {
            BindCard(*cards[i], story);
        } else {
            SpawnStory(story);
        }
    }
}

void StoriesList::SpawnStory(const StoryPtr& story) {
    SceneObject& card = GetEngine().Instantiate(storyTemplate, Owner());
    BindCard(card.RequireComponent<StoryUISpawner>(), story);
}

void StoriesList::BindCard(StoryUISpawner& card, const StoryPtr& story) {
    // Cards are named after their story, so they can be addressed as children of the list.
    if (card.Owner().Name() != story->StoryId) {
        card.Owner().SetName(story->StoryId);
    }
    card.Spawn(story);
}

}  // namespace wf
