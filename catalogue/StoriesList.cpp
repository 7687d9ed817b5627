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
#include "platform/UiLayout.h"
#include "platform/UiRect.h"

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
    rows_.resize(stories.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = i;
    }
    if (rows_.empty()) {
        return;
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    LogRows(language);
    MeasureRows(language);
    const auto [first, end] = WantedRows();
    BindRows(first, end, true);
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
    if (rows_.empty()) {
        return;
    }
    const std::string language = GetEngine().Prefs().GetString(kLanguagePreference);
    // Rows are measured again in a new language, and once the layout's unit is known to be
    // the CSS pixel (a phone's browser), whose cards may be taller.
    if (language != measuredLanguage_ || GetEngine().Interface().cssUnit != measuredCss_) {
        MeasureRows(language);
    }
    // The scrolling column has moved since the last frame (by a finger or a script): the
    // cards follow before the frame is laid out.
    FollowScroll();
}

StoriesList::Plan StoriesList::PlanByLocation(const std::vector<StoryPtr>& stories,
                                              glm::vec2 location, float disabledAtDistance) {
    Plan plan;
    plan.location = location;
    // Not a place on Earth (and never NaN, which fails both tests): nothing is near it.
    plan.placed =
        std::fabs(location.x) <= kLatitudeLimit && std::fabs(location.y) <= kLongitudeLimit;
    const glm::vec2 here = SphereDistance(location);
    const size_t n = stories.size();
    plan.distance.assign(n, -1.0f);
    plan.disabled.assign(n, 1);
    plan.unmeasured.assign(n, Unmeasured::No);
    // Each story's key, then the rows sorted by it: equal distances keep catalogue order.
    std::vector<std::pair<float, size_t>> keyed(n);
    for (size_t i = 0; i < n; ++i) {
        const Story& story = *stories[i];
        float lat = 0.0f;
        float lon = 0.0f;
        const Coordinate latText = ParseCoordinate(story.Latitude, kLatitudeLimit, lat);
        const Coordinate lonText = ParseCoordinate(story.Longitude, kLongitudeLimit, lon);
        const bool numbers = latText == Coordinate::Number && lonText == Coordinate::Number;
        const float d = numbers && plan.placed ? glm::length(SphereDistance({lat, lon}) - here)
                                               : std::numeric_limits<float>::quiet_NaN();
        if (!std::isfinite(d)) {
            // Unmeasurable: out of reach, without a distance, listed after the others.
            plan.unmeasured[i] =
                numbers ? Unmeasured::NoPosition
                : (latText != Coordinate::NotDecimal && lonText != Coordinate::NotDecimal)
                    ? Unmeasured::OutOfRange
                    : Unmeasured::NotDecimal;
            keyed[i] = {std::numeric_limits<float>::infinity(), i};
            continue;
        }
        plan.distance[i] = d;
        // Written so that a distance that is not a number is never near.
        plan.disabled[i] = !(d < disabledAtDistance);
        keyed[i] = {d, i};
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    plan.rows.resize(n);
    for (size_t r = 0; r < n; ++r) {
        plan.rows[r] = keyed[r].second;
    }
    return plan;
}

void StoriesList::OrderByLocation(glm::vec2 location) {
    ApplyPlan(PlanByLocation(stories, location, disabledAtDistance));
}

void StoriesList::ApplyPlan(const Plan& plan) {
    Engine& engine = GetEngine();
    Log& log = engine.GetLog();
    if (plan.rows.size() != stories.size() || plan.distance.size() != stories.size() ||
        plan.disabled.size() != stories.size() || plan.unmeasured.size() != stories.size()) {
        throw PlatformError("Stories list \"" + Owner().Name() + "\" was given a plan for " +
                            std::to_string(plan.rows.size()) + " stories, not " +
                            std::to_string(stories.size()));
    }
    if (!plan.placed) {
        log.Warning("The phone's position (" + std::to_string(plan.location.x) + ", " +
                    std::to_string(plan.location.y) +
                    ") is not a latitude and longitude; every story stays out of reach");
    }
    for (size_t i = 0; i < stories.size(); ++i) {
        Story& story = *stories[i];
        const Unmeasured why = plan.unmeasured[i];
        if (why == Unmeasured::NotDecimal || why == Unmeasured::OutOfRange) {
            story.WarnOnce(
                log, "coordinates",
                "Story " + story.StoryId + " has a coordinate that is " +
                    (why == Unmeasured::OutOfRange ? "out of range" : "not a decimal number") +
                    " (Latitude \"" + story.Latitude + "\", Longitude \"" + story.Longitude +
                    "\"); it is listed last, out of reach");
        }
        story.distance = plan.distance[i];
        story.isDisabled = plan.disabled[i] != 0;
    }
    rows_ = plan.rows;
    for (const size_t index : rows_) {
        if (index >= stories.size()) {
            rows_.clear();
            throw PlatformError("Stories list \"" + Owner().Name() +
                                "\" was given a row of no story");
        }
    }
    if (rows_.empty()) {
        BindRows(0, 0, true);
        return;
    }
    const std::string language = engine.Prefs().GetString(kLanguagePreference);
    LogRows(language);
    if (storyHeight_.size() != stories.size() || language != measuredLanguage_) {
        MeasureRows(language);
    } else {
        PlaceRows();
    }
    const auto [first, end] = WantedRows();
    BindRows(first, end, true);
}

void StoriesList::SpawnStory(const StoryPtr& story) {
    stories.push_back(story);
    rows_.push_back(stories.size() - 1);
    const std::string language = GetEngine().Prefs().GetString(kLanguagePreference);
    MeasureRows(language);
    const auto [first, end] = WantedRows();
    BindRows(first, end, false);
}

void StoriesList::LogRows(const std::string& language) {
    Engine& engine = GetEngine();
    // What a fill logs depends on the card: take the pool's first, or make one.
    std::vector<StoryUISpawner*> spare;
    for (const auto& child : Owner().Children()) {
        if (auto* card = child->Destroyed() ? nullptr : child->GetComponent<StoryUISpawner>()) {
            spare.push_back(card);
            break;
        }
    }
    const StoryUISpawner* sample = spare.empty() ? TakeCard(spare) : spare.front();
    if (sample == nullptr) {
        return;
    }
    for (const size_t index : rows_) {
        StoryUISpawner::LogFill(engine, *sample, *stories[index], language);
    }
}

void StoriesList::MeasureRows(const std::string& language) {
    measuredLanguage_ = language;
    measuredCss_ = GetEngine().Interface().cssUnit;
    storyHeight_.assign(stories.size(), 0.0f);
    std::vector<StoryUISpawner*> spare;
    for (const auto& child : Owner().Children()) {
        if (auto* card = child->Destroyed() ? nullptr : child->GetComponent<StoryUISpawner>()) {
            spare.push_back(card);
            break;
        }
    }
    StoryUISpawner* sample = spare.empty() ? TakeCard(spare) : spare.front();
    if (sample != nullptr && !stories.empty()) {
        const UiRect* rect = sample->Owner().GetComponent<UiRect>();
        if (rect != nullptr && !rect->fitContent) {
            // A card of a fixed height: every row has it, whatever its texts.
            std::fill(storyHeight_.begin(), storyHeight_.end(), rect->HeightIn(measuredCss_));
        } else {
            // A card as tall as what it holds: measured with each story once, kept until
            // the language changes. The card shows what it showed before.
            const StoryPtr shown = sample->story;
            for (size_t i = 0; i < stories.size(); ++i) {
                BindCard(*sample, stories[i]);
                storyHeight_[i] = UiLayout::RowHeight(sample->Owner(), measuredCss_);
            }
            if (shown) {
                BindCard(*sample, shown);
            }
        }
    }
    measured_ = true;
    PlaceRows();
}

void StoriesList::PlaceRows() {
    const UiRect* rect = Owner().GetComponent<UiRect>();
    const float padding = rect != nullptr ? rect->padding : 0.0f;
    const float spacing = rect != nullptr ? rect->spacing : 0.0f;
    tops_.resize(rows_.size() + 1);
    float top = padding;
    for (size_t r = 0; r < rows_.size(); ++r) {
        tops_[r] = top;
        top += storyHeight_[rows_[r]] + spacing;
    }
    tops_[rows_.size()] = top;
}

float StoriesList::RowTop(size_t row) const {
    return row < rows_.size() && row < tops_.size() ? tops_[row] : 0.0f;
}

float StoriesList::RowHeight(size_t row) const {
    return row < rows_.size() && rows_[row] < storyHeight_.size() ? storyHeight_[rows_[row]] : 0.0f;
}

size_t StoriesList::RowOf(std::string_view storyId) const {
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (stories[rows_[r]]->StoryId == storyId) {
            return r;
        }
    }
    return rows_.size();
}

SceneObject* StoriesList::CardAt(size_t row) const {
    if (row < first_ || row - first_ >= cards_.size()) {
        return nullptr;
    }
    StoryUISpawner* card = cards_[row - first_].Get();
    return card != nullptr && !card->Owner().Destroyed() ? &card->Owner() : nullptr;
}

std::pair<size_t, size_t> StoriesList::WantedRows() const {
    const size_t n = rows_.size();
    if (n == 0 || tops_.size() != n + 1) {
        return {0, 0};
    }
    UiRect* scroller = nullptr;
    const float listTop =
        UiLayout::OffsetInScroller(Owner(), &scroller, GetEngine().Interface().cssUnit);
    const float shownTop = scroller != nullptr ? scroller->scroll - listTop : 0.0f;
    const float shownBottom =
        shownTop + (scroller != nullptr ? scroller->viewHeight : UiLayout::kReferenceSize.y);
    // The first row whose top is at or above the shown top, and the rows that start above
    // the shown bottom.
    const auto topsEnd = tops_.begin() + static_cast<std::ptrdiff_t>(n);
    size_t first =
        static_cast<size_t>(std::upper_bound(tops_.begin(), topsEnd, shownTop) - tops_.begin());
    first = first > 0 ? first - 1 : 0;
    size_t end =
        static_cast<size_t>(std::lower_bound(tops_.begin(), topsEnd, shownBottom) - tops_.begin());
    end = std::clamp(end, std::min(first + 1, n), std::min(first + kMostShownRows, n));
    first = first > kRowsAround ? first - kRowsAround : 0;
    end = std::min(n, end + kRowsAround);
    return {first, end};
}

StoryUISpawner* StoriesList::TakeCard(std::vector<StoryUISpawner*>& spare) {
    if (!spare.empty()) {
        StoryUISpawner* card = spare.back();
        spare.pop_back();
        return card;
    }
    if (!storyTemplate) {
        return nullptr;
    }
    SceneObject& card = GetEngine().Instantiate(storyTemplate, Owner());
    return &card.RequireComponent<StoryUISpawner>();
}

void StoriesList::BindRows(size_t first, size_t end, bool refill) {
    end = std::min(end, rows_.size());
    first = std::min(first, end);
    std::vector<StoryUISpawner*> spare = CardPool();
    std::vector<StoryUISpawner*> bound = KeepShownCards(first, end - first, spare);
    FillRows(first, bound, spare, refill);
    RetireSpareCards(bound.size(), spare);
    OrderCardsAsRows(bound);
    KeepRoomOfRows(first, end);
}

std::vector<StoryUISpawner*> StoriesList::CardPool() {
    // The pool: every card among the children; a child that is no card goes.
    std::vector<StoryUISpawner*> pool;
    pool.reserve(Owner().Children().size());
    for (const auto& child : Owner().Children()) {
        if (child->Destroyed()) {
            continue;
        }
        if (auto* card = child->GetComponent<StoryUISpawner>()) {
            pool.push_back(card);
        } else {
            child->Destroy();
        }
    }
    return pool;
}

std::vector<StoryUISpawner*> StoriesList::KeepShownCards(size_t first, size_t count,
                                                         std::vector<StoryUISpawner*>& pool) {
    // A card that shows a wanted row's story keeps it (the first such row, for a record
    // listed twice); the others are left in `pool` for the rows left over.
    std::vector<StoryUISpawner*> bound(count, nullptr);
    std::vector<StoryUISpawner*> spare;
    for (StoryUISpawner* card : pool) {
        bool kept = false;
        if (card->story) {
            for (size_t k = 0; k < count && !kept; ++k) {
                if (bound[k] == nullptr && StoryAt(first + k) == card->story) {
                    bound[k] = card;
                    kept = true;
                }
            }
        }
        if (!kept) {
            spare.push_back(card);
        }
    }
    // Taken from the back: the cards nearest the end of the children go first.
    std::reverse(spare.begin(), spare.end());
    pool = std::move(spare);
    return bound;
}

void StoriesList::FillRows(size_t first, std::vector<StoryUISpawner*>& bound,
                           std::vector<StoryUISpawner*>& spare, bool refill) {
    cards_.clear();
    cards_.reserve(bound.size());
    for (size_t k = 0; k < bound.size(); ++k) {
        const StoryPtr& story = StoryAt(first + k);
        if (bound[k] != nullptr) {
            // A hidden card of the pool that still shows the story is named again.
            if (refill || !bound[k]->Owner().ShownSelf()) {
                BindCard(*bound[k], story);
            }
        } else if ((bound[k] = TakeCard(spare)) != nullptr) {
            BindCard(*bound[k], story);
        } else {
            throw PlatformError("Stories list \"" + Owner().Name() + "\" has no card template");
        }
        if (!bound[k]->Owner().ShownSelf()) {
            bound[k]->Owner().Show();
        }
        cards_.emplace_back(*bound[k]);
    }
    first_ = first;
}

void StoriesList::RetireSpareCards(size_t count, std::vector<StoryUISpawner*>& spare) {
    // The pool keeps no more cards than the rows could ever take at once: the others go.
    // A hidden card is no longer named after a story, so that a path finds only the card
    // that shows it.
    const size_t most = std::min(rows_.size(), kMostShownRows + 2 * kRowsAround);
    while (!spare.empty() && count + spare.size() > most) {
        spare.back()->Owner().Destroy();
        spare.pop_back();
    }
    for (StoryUISpawner* card : spare) {
        if (card->Owner().ShownSelf()) {
            card->Owner().Hide();
            card->Owner().SetName(kSpareCardName);
        }
    }
}

void StoriesList::OrderCardsAsRows(const std::vector<StoryUISpawner*>& bound) {
    // The cards in row order, then the hidden ones as they were.
    const auto& children = Owner().Children();
    std::vector<size_t> from;
    from.reserve(children.size());
    std::vector<char> placed(children.size(), 0);
    for (StoryUISpawner* card : bound) {
        for (size_t c = 0; c < children.size(); ++c) {
            if (children[c].get() == &card->Owner()) {
                from.push_back(c);
                placed[c] = 1;
                break;
            }
        }
    }
    for (size_t c = 0; c < children.size(); ++c) {
        if (!placed[c]) {
            from.push_back(c);
        }
    }
    bool moved = false;
    for (size_t i = 0; i < from.size() && !moved; ++i) {
        moved = from[i] != i;
    }
    if (moved) {
        Owner().ReorderChildren(from);
    }
}

void StoriesList::KeepRoomOfRows(size_t first, size_t end) {
    // The rows without a card keep their room in the column.
    UiRect* rect = Owner().GetComponent<UiRect>();
    if (rect == nullptr) {
        return;
    }
    rect->rowCount = rows_.size();
    rect->firstRow = first_;
    if (tops_.size() <= 1) {
        rect->spaceBefore = 0.0f;
        rect->spaceAfter = 0.0f;
        return;
    }
    const size_t n = rows_.size();
    if (first == end) {
        rect->spaceBefore = std::max(0.0f, tops_[n] - tops_[0] - rect->spacing);
        rect->spaceAfter = 0.0f;
    } else {
        rect->spaceBefore = tops_[first] - tops_[0];
        rect->spaceAfter = tops_[n] - tops_[end];
    }
}

SceneObject* StoriesList::ShowRow(size_t row) {
    if (row >= rows_.size()) {
        return nullptr;
    }
    UiRect* scroller = nullptr;
    const float listTop =
        UiLayout::OffsetInScroller(Owner(), &scroller, GetEngine().Interface().cssUnit);
    if (scroller != nullptr) {
        const float most = std::max(
            0.0f, UiLayout::ColumnHeight(scroller->Owner(), GetEngine().Interface().cssUnit) -
                      scroller->viewHeight);
        scroller->scroll = std::clamp(listTop + RowTop(row), 0.0f, most);
    }
    auto [first, end] = WantedRows();
    if (row < first || row >= end) {
        // Not brought on screen (no scrolling column): the cards gather round it.
        first = row > kRowsAround ? row - kRowsAround : 0;
        end = std::min(rows_.size(), row + kRowsAround + 1);
    }
    BindRows(first, end, false);
    return CardAt(row);
}

void StoriesList::FollowScroll() {
    if (const auto [first, end] = WantedRows(); first != first_ || end - first != cards_.size()) {
        BindRows(first, end, false);
    }
}

void StoriesList::BindCard(StoryUISpawner& card, const StoryPtr& story) {
    // Cards are named after their story, so they can be addressed as children of the list.
    if (card.Owner().Name() != story->StoryId) {
        card.Owner().SetName(story->StoryId);
    }
    card.Show(story);
}

}  // namespace wf
