#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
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
// part of an import shared with other lists) and makes one card per story, in catalogue
// order, every story disabled and without a distance. A catalogue that cannot be read or
// holds no story shows the notice for it, when the scene gives one. Once
// the location component has the device position, and then every `sortTimeInterval`
// seconds, it measures each story's distance, disables the stories from
// `disabledAtDistance` on and rebuilds its cards nearest first.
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

    // Measures every story from `location` (latitude, longitude in degrees), marks the
    // stories out of reach and orders the cards nearest first: a card moves with its
    // story and is filled again (the distance may change), cards left over take the
    // stories that have none.
    void OrderByLocation(glm::vec2 location);
    // Makes one card for a record after the list's existing children.
    void SpawnStory(const StoryPtr& story);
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
    // Names a card after its story and fills it.
    static void BindCard(StoryUISpawner& card, const StoryPtr& story);
};

}  // namespace wf
