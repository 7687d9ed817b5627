#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "catalogue/Translation.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

class CatalogueImport;
class Log;
class OpenMaps;
class StoryUISpawner;

// The start scene's list of story cards. At start it imports the catalogue (or takes its
// part of an import shared with other lists) and shows its stories in catalogue order, every
// story disabled and without a distance. A catalogue that cannot be read or holds no story
// shows the notice for it, when the scene gives one. Once the location component has the
// device position, and then every `sortTimeInterval` seconds, it measures each story's
// distance, disables the stories from `disabledAtDistance` on and shows them nearest first.
//
// The stories are rows of data: which story each row shows and how tall it is. Cards are
// kept only for the rows on and near the screen (kRowsAround either side), a pool of card
// objects filled again with other stories as the list scrolls, so the scene's tree does not
// grow with the catalogue. The list's column keeps the room of the rows it has no card for
// (UiRect::spaceBefore and spaceAfter), so scrolling is as it would be with every card.
class StoriesList : public Component {
  public:
    // Which stories of the catalogue the list shows.
    enum class Source { WithLocation = 0, WithoutLocation = 1 };

    // One catalogue entry with its run-time distance and disabled flag. Records are made
    // by the importer and shared by reference with the cards and the carrier; only the
    // list changes them.
    struct Story {
        std::string StoryId;
        std::string Latitude;
        std::string Longitude;
        std::string City;
        Translation StoryName;
        Translation CharacterName;
        Translation Description;
        bool isDisabled = true;
        float distance = -1.0f;

        // The text of a localised map in `language`. A map without that language (or an
        // empty language) gives its "en" text, else any text it has, else empty text; the
        // first time a story falls back for a language it logs one warning.
        std::string InLanguage(const Translation& map, const std::string& language, Log& log) const;
        // The same as a view into the map's text (no copy), for labels that take it.
        std::string_view TextIn(const Translation& map, const std::string& language,
                                Log& log) const;
        // Logs a warning the first time it is asked for `key` on this record, so a problem
        // of the content is reported once, not on every re-ordering.
        void WarnOnce(Log& log, const std::string& key, const std::string& message) const;

      private:
        mutable std::set<std::string> reported_;
    };
    using StoryPtr = std::shared_ptr<Story>;

    Source storiesSource = Source::WithLocation;
    std::vector<StoryPtr> stories;
    std::string storiesJSONResource;
    Template storyTemplate;
    float sortTimeInterval = 60.0f;
    float disabledAtDistance = 0.5f;
    Ref<OpenMaps> mapService;
    float sortTimer = 0.0f;
    // One reading of `storiesJSONResource` shared with the scene's other lists; without
    // it (or for another resource) the list reads the catalogue itself. Let go once the
    // list has its records.
    std::shared_ptr<CatalogueImport> catalogueImport;
    // Shown when the catalogue cannot be read (missing, refused for its size, broken),
    // and when it holds no story at all (every list of a shared import is empty).
    Ref<SceneObject> unreadableNotice;
    Ref<SceneObject> emptyNotice;

    // The rows kept as cards above and below those the list's scrolling column shows.
    static constexpr size_t kRowsAround = 10;
    // At most this many rows count as shown at once, whatever their height: rows without a
    // height (a list that is not laid out) would otherwise all be on the screen.
    static constexpr size_t kMostShownRows = 64;
    // The name of a card of the pool that shows no row.
    static constexpr const char* kSpareCardName = "SpareCard";

    // Why a story could not be measured from its coordinates.
    enum class Unmeasured : unsigned char { No, NotDecimal, OutOfRange, NoPosition };
    // What a measuring from one position makes of the stories: the rows nearest first (the
    // index of the story each row shows; equal distances keep catalogue order, unmeasurable
    // stories come last), and per story, in catalogue order, its distance (-1 for none),
    // whether it is out of reach and why it could not be measured.
    struct Plan {
        glm::vec2 location{0.0f};
        bool placed = true;  // the location is a latitude and longitude
        std::vector<size_t> rows;
        std::vector<float> distance;
        std::vector<unsigned char> disabled;
        std::vector<Unmeasured> unmeasured;
    };
    // The plan for `stories` seen from `location` (latitude, longitude in degrees); it
    // changes nothing and logs nothing.
    static Plan PlanByLocation(const std::vector<StoryPtr>& stories, glm::vec2 location,
                               float disabledAtDistance);
    // Measures every story from `location`, marks the stories out of reach and shows them
    // nearest first: PlanByLocation, then ApplyPlan.
    void OrderByLocation(glm::vec2 location);
    // Writes a plan's distances and reach into the records, logs what a content problem or
    // the position deserves, takes its rows and fills the cards near the screen again (a
    // card that keeps its story is only brought up to date).
    void ApplyPlan(const Plan& plan);
    // Adds a record as the last row.
    void SpawnStory(const StoryPtr& story);

    // The rows: the stories in the order shown.
    size_t RowCount() const { return rows_.size(); }
    const StoryPtr& StoryAt(size_t row) const { return stories[rows_[row]]; }
    // The first row that shows the story `storyId`, or RowCount() when none does.
    size_t RowOf(std::string_view storyId) const;
    // The card that shows `row` now, or null when the row has none (far from the screen).
    SceneObject* CardAt(size_t row) const;
    // The first row that has a card, and how many rows from it have one.
    size_t FirstCardRow() const { return first_; }
    size_t CardRowCount() const { return cards_.size(); }
    // The top of a row below the list's own top, and its height, in reference pixels.
    float RowTop(size_t row) const;
    float RowHeight(size_t row) const;
    // Brings `row` to the top of the list's scrolling column, as a finger would scroll it
    // there, and fills the cards around it now; gives its card (null for no such row).
    SceneObject* ShowRow(size_t row);
    // Gives cards to the rows on and near the screen from the scrolling column's position
    // now (done every frame; for one that set the position itself).
    void FollowScroll();
    // A position in degrees on the local plane, in kilometres.
    static glm::vec2 SphereDistance(glm::vec2 pos1);
    // What a catalogue coordinate's text holds.
    enum class Coordinate { Number, NotDecimal, OutOfRange };
    static constexpr float kLatitudeLimit = 90.0f;
    static constexpr float kLongitudeLimit = 180.0f;
    // Reads a catalogue coordinate that may be from -limit to limit degrees
    // (kLatitudeLimit, kLongitudeLimit): empty text is 0, anything but decimal text (digits
    // with an optional minus and point) is no number, and decimal text beyond the limit is
    // out of range however many digits it has, a float's range included. `value` is the
    // number for a Number and 0 otherwise.
    static Coordinate ParseCoordinate(const std::string& text, float limit, float& value);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    // Names a card after its story and fills it without the fill's log lines (the list
    // writes those for every row, carded or not).
    static void BindCard(StoryUISpawner& card, const StoryPtr& story);
    // Writes what filling a card with a story logs, for every row in row order.
    void LogRows(const std::string& language);
    // The rows' heights and tops, measured again when the language changes (a card's
    // texts may wrap differently).
    void MeasureRows(const std::string& language);
    void PlaceRows();
    // The rows that should have cards now, from the scrolling column's position.
    std::pair<size_t, size_t> WantedRows() const;
    // Gives the rows [first, end) cards, in row order, taking them from the pool (a card
    // that shows a row's story already keeps it) or making them; `refill` brings kept
    // cards up to date after a re-ordering. The rest of the pool is hidden.
    void BindRows(size_t first, size_t end, bool refill);
    // BindRows' steps, in order: the cards among the children; the wanted rows whose story
    // a card shows already (the rest of the pool is left in `pool`); cards for the other
    // rows; the pool cut to what the rows could take, the rest hidden; the children in
    // row order; the room of the rows without a card.
    std::vector<StoryUISpawner*> CardPool();
    std::vector<StoryUISpawner*> KeepShownCards(size_t first, size_t count,
                                                std::vector<StoryUISpawner*>& pool);
    void FillRows(size_t first, std::vector<StoryUISpawner*>& bound,
                  std::vector<StoryUISpawner*>& spare, bool refill);
    void RetireSpareCards(size_t count, std::vector<StoryUISpawner*>& spare);
    void OrderCardsAsRows(const std::vector<StoryUISpawner*>& bound);
    void KeepRoomOfRows(size_t first, size_t end);
    // A card of the pool for a new row: a hidden one, else a new one from the template.
    StoryUISpawner* TakeCard(std::vector<StoryUISpawner*>& spare);

    std::vector<size_t> rows_;        // the index in `stories` of each row's story
    std::vector<float> storyHeight_;  // per story, reference pixels
    std::vector<float> tops_;         // per row, from the list's top, plus the end
    std::string measuredLanguage_;
    bool measuredCss_ = false;  // measured in CSS pixels' heights
    bool measured_ = false;
    std::vector<Ref<StoryUISpawner>> cards_;  // rows first_ … first_ + size − 1, children
    size_t first_ = 0;
};

}  // namespace wf
