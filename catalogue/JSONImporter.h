#pragma once

#include <string_view>
#include <vector>

#include "catalogue/StoriesList.h"
#include "platform/Json.h"

namespace wf {

// The object mapper for story records: fills a record (made with its values at creation)
// from an entry by member name. Members the entry lacks keep their values, keys that name
// no member are ignored; a member of the wrong JSON type throws a PlatformError naming it.
void from_json(const Json& entry, StoriesList::Story& story);

// Turns catalogue texts into story records. Every operation takes the whole text and
// returns new records in catalogue order; text that is not a JSON array of story objects
// throws a PlatformError that says what is wrong and where.
class JSONImporter {
  public:
    using StoryPtr = StoriesList::StoryPtr;

    // All entries, each made with its values at creation, filled from the members its
    // entry carries, then set to disabled and without a distance.
    static std::vector<StoryPtr> ImportStoriesList(std::string_view json);
    // The entries whose City is not exactly "Everywhere" (an entry without City passes).
    static std::vector<StoryPtr> ImportStoriesWithLocation(std::string_view json);
    // The entries whose City is exactly "Everywhere".
    static std::vector<StoryPtr> ImportStoriesWithoutLocation(std::string_view json);

    // The City of the stories that are not tied to a place.
    static constexpr const char* kEverywhere = "Everywhere";
};

}  // namespace wf
