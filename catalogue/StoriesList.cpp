#include "catalogue/StoriesList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "app/LanguageCode.h"
#include "catalogue/CatalogueImport.h"
#include "catalogue/JSONImporter.h"
#include "catalogue/OpenMaps.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Engine.h"
#include "platform/NumberText.h"
#include "platform/Preferences.h"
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

StoriesList::Coordinate StoriesList::ParseCoordinate(const std::string& text, float limit,
                                                     float& value) {
    value = 0.0f;
    if (text.empty()) {
        return Coordinate::Number;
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
            return Coordinate::NotDecimal;
        }
    }
    if (!digits) {
        return Coordinate::NotDecimal;
    }
    float number = 0.0f;
    const auto result = ParseFloat(text.data(), text.data() + text.size(), number);
    if (result.ec == std::errc::result_out_of_range) {
        return Coordinate::OutOfRange;  // digits beyond a float's range
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return Coordinate::NotDecimal;
    }
    if (!(std::fabs(number) <= limit)) {
        return Coordinate::OutOfRange;
    }
    value = number;
    return Coordinate::Number;
}

void StoriesList::OnStart() {
    Engine& engine = GetEngine();
    // Runs before any card exists, so it finds the scene's own location component.
    mapService = engine.FindFirst<OpenMaps>();
    const auto keep = [this](const Story& s) {
        return storiesSource == Source::WithLocation ? s.City != JSONImporter::kEverywhere
                                                     : s.City == JSONImporter::kEverywhere;
    };
    bool catalogueEmpty = false;
    try {
        const bool placed = storiesSource == Source::WithLocation;
        std::vector<StoryRule::Problem> refused;
        if (!placed && storiesSource != Source::WithoutLocation) {
            // keeps the stories the scene gave
        } else if (catalogueImport && catalogueImport->Resource() == storiesJSONResource) {
            const auto shared = std::exchange(catalogueImport, nullptr);
            const auto& all = shared->Stories(engine.GetResources());
            stories.clear();
            for (const auto& story : all) {
                if (keep(*story)) {
                    stories.push_back(story);
                }
            }
            refused = shared->Refused(!placed);
            catalogueEmpty = all.empty();
        } else {
            catalogueImport.reset();
            const std::string text = engine.GetResources().LoadText(storiesJSONResource);
            stories = JSONImporter::ImportKeptStories(text, refused, !placed);
            catalogueEmpty = stories.empty();
        }
        // A story the catalogue's rule refuses is left out, said in the check's words, by
        // the list of its half of the catalogue.
        for (const auto& problem : refused) {
            engine.GetLog().Warning(StoryRule::Line(storiesJSONResource, problem));
        }
    } catch (const std::exception& e) {
        if (SceneObject* notice = unreadableNotice.Get()) {
            notice->Show();
        }
        throw PlatformError("Stories list \"" + Owner().Name() + "\" could not import \"" +
                            storiesJSONResource + "\": " + e.what());
    }
    if (catalogueEmpty) {
        if (SceneObject* notice = emptyNotice.Get()) {
            notice->Show();
        }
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
    // The next sort comes without an event: the host wakes for it.
    if (mapService && mapService->hasGPSPosition) {
        GetEngine().RequestFrameAt(GetEngine().GetTime().time + std::max(sortTimer, 0.0f));
    }
}

void StoriesList::OrderByLocation(glm::vec2 location) {
    Log& log = GetEngine().GetLog();
    const bool placed =
        std::fabs(location.x) <= kLatitudeLimit && std::fabs(location.y) <= kLongitudeLimit;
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
        const Coordinate latText = ParseCoordinate(story.Latitude, kLatitudeLimit, lat);
        const Coordinate lonText = ParseCoordinate(story.Longitude, kLongitudeLimit, lon);
        const bool numbers = latText == Coordinate::Number && lonText == Coordinate::Number;
        const float d = numbers && placed ? glm::length(SphereDistance({lat, lon}) - here)
                                          : std::numeric_limits<float>::quiet_NaN();
        if (!std::isfinite(d)) {
            // Unmeasurable: out of reach, without a distance, listed after the others.
            if (!numbers) {
                const bool decimal =
                    latText != Coordinate::NotDecimal && lonText != Coordinate::NotDecimal;
                story.WarnOnce(log, "coordinates",
                               "Story " + story.StoryId + " has a coordinate that is " +
                                   (decimal ? "out of range" : "not a decimal number") +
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
    // A card whose story is still listed moves to that story's new place and keeps its
    // filling: refilling cards in place would rewrite most of them, and 10,000 cards are
    // far more than a cache. Stories that have no card take the cards left over (filled
    // anew as a fresh card from the template would be), then new cards. A child that is
    // no card, or one too many, goes.
    //
    // Each record's new place, in a flat table keyed by the record's address (linear
    // probing, at most half full): a node per story would cost an allocation each.
    size_t tableSize = 16;
    while (tableSize < 2 * order.size()) {
        tableSize *= 2;
    }
    struct Entry {
        const Story* story = nullptr;
        size_t place = 0;
    };
    std::vector<Entry> placeOf(tableSize);
    const auto entryOf = [&placeOf, mask = tableSize - 1](const Story* story) -> Entry& {
        // Records are at least 8 bytes apart; Fibonacci hashing spreads the rest.
        size_t h = ((reinterpret_cast<uintptr_t>(story) >> 3) * 0x9E3779B97F4A7C15ull) >> 32;
        while (placeOf[h & mask].story != nullptr && placeOf[h & mask].story != story) {
            ++h;
        }
        return placeOf[h & mask];
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const Story* story = stories[order[i].index].get();
        if (Entry& e = entryOf(story); e.story == nullptr) {
            e = {story, i};  // a repeated record keeps its first place
        }
    }

    // The children are read in the order of their addresses, which is mostly the order in
    // which the cards were made and so of their memory: once cards have moved, their order
    // in the list is scattered over memory, and reading them in it waits on a cache miss
    // per card. What the passes below need is noted on the way.
    const auto& children = Owner().Children();
    const size_t childCount = children.size();
    std::vector<std::pair<const SceneObject*, size_t>> byAddress(childCount);
    for (size_t c = 0; c < childCount; ++c) {
        byAddress[c] = {children[c].get(), c};
    }
    std::sort(byAddress.begin(), byAddress.end(), [](const auto& a, const auto& b) {
        return std::less<const SceneObject*>()(a.first, b.first);
    });
    struct Seen {
        StoryUISpawner* card = nullptr;
        const Story* story = nullptr;
        bool destroyed = false;
    };
    std::vector<Seen> seen(childCount);
    for (const auto& [object, c] : byAddress) {
        Seen& s = seen[c];
        s.destroyed = object->Destroyed();
        s.card = s.destroyed ? nullptr : object->GetComponent<StoryUISpawner>();
        s.story = s.card != nullptr ? s.card->story.get() : nullptr;
    }

    // In list order, as before: the first cards are kept, and a card takes its story's
    // place unless an earlier card of the same record took it.
    struct Placed {
        StoryUISpawner* card = nullptr;
        size_t child = 0;  // the card's index among the list's children
    };
    std::vector<Placed> slots(order.size());
    std::vector<Placed> spare;
    std::vector<size_t> rest;  // children that are no card of the new order, kept in order
    size_t cardCount = 0;
    for (size_t c = 0; c < childCount; ++c) {
        const Seen& s = seen[c];
        if (s.card == nullptr || cardCount == order.size()) {
            if (!s.destroyed) {
                children[c]->Destroy();
            }
            rest.push_back(c);
            continue;
        }
        ++cardCount;
        const Entry* e = s.story != nullptr ? &entryOf(s.story) : nullptr;
        if (e != nullptr && e->story != nullptr && slots[e->place].card == nullptr) {
            slots[e->place] = {s.card, c};
        } else {
            spare.push_back({s.card, c});
        }
    }

    // Kept cards bring their distance and overlay up to date, in memory order; what is
    // left of their fill is the thumbnail step, taken in card order below.
    const std::string language = GetEngine().Prefs().GetString(kLanguagePreference);
    using Step = StoryUISpawner::ThumbnailStep;
    std::vector<std::optional<Step>> steps(order.size());
    for (const auto& [object, c] : byAddress) {
        const Seen& s = seen[c];
        if (s.story == nullptr) {
            continue;
        }
        // Only the card that took its record's place; a second card of it is left over.
        if (const Entry& e = entryOf(s.story);
            e.story == s.story && slots[e.place].card == s.card) {
            steps[e.place] = s.card->Refresh(language);
        }
    }

    // In card order: the log lines, and the cards filled anew or made.
    Engine& engine = GetEngine();
    Log& listLog = engine.GetLog();
    size_t nextSpare = 0;
    std::vector<size_t> from;
    from.reserve(childCount + order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const StoryPtr& story = stories[order[i].index];
        Placed& p = slots[i];
        if (steps[i]) {
            if (*steps[i] == Step::kLine) {
                listLog.Info(StoryUISpawner::ThumbnailPath(story->StoryId));
            } else if (*steps[i] == Step::kLookAgain && p.card->thumbnailWhenShown) {
                p.card->LookAgainWhenShown(engine);
            } else if (*steps[i] == Step::kLookAgain) {
                if (PicturePtr found = StoryUISpawner::FindThumbnail(engine, *story)) {
                    p.card->ShowFoundThumbnail(std::move(found));
                }
            }
            from.push_back(p.child);
            continue;
        }
        if (p.card == nullptr && nextSpare < spare.size()) {
            p = spare[nextSpare++];
        }
        if (p.card != nullptr) {
            BindCard(*p.card, story);
            from.push_back(p.child);
        } else {
            // Appended after every child there was; the order below puts it in its place.
            SpawnStory(story);
            from.push_back(Owner().ChildCount() - 1);
        }
    }
    from.insert(from.end(), rest.begin(), rest.end());
    // Every child appears once: the cards in their new order, then the rest as they were.
    bool moved = false;
    for (size_t i = 0; i < from.size() && !moved; ++i) {
        moved = from[i] != i;
    }
    if (moved) {
        Owner().ReorderChildren(from);
    }
}

void StoriesList::SpawnStory(const StoryPtr& story) {
    SceneObject& card = GetEngine().Instantiate(storyTemplate, Owner());
    BindCard(card.RequireComponent<StoryUISpawner>(), story);
}

void StoriesList::BindCard(StoryUISpawner& card, const StoryPtr& story) {
    // Cards are named after their story, so they can be addressed as children of the list;
    // a card that keeps its story was named when it took it.
    if (card.story != story && card.Owner().Name() != story->StoryId) {
        card.Owner().SetName(story->StoryId);
    }
    card.Spawn(story);
}

}  // namespace wf
