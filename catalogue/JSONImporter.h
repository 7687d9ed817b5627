#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/StoriesList.h"
#include "catalogue/StoryRule.h"
#include "catalogue/SubtitleList.h"
#include "catalogue/Subtitles.h"
#include "platform/Json.h"

namespace wf {

class Preferences;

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
    // entry carries, then set to disabled and without a distance. Read by the catalogue
    // reader in one pass; text it does not take goes through the tree (below), which
    // names what is wrong.
    static std::vector<StoryPtr> ImportStoriesList(std::string_view json);
    // The same through the JSON tree and the object mapper: the records are the same, the
    // time and memory several times more. Failures are reported from here.
    static std::vector<StoryPtr> ImportStoriesListThroughTree(std::string_view json);
    // The entries that keep StoryRule, as the stories list shows them: with `everywhere`,
    // only those whose City is "Everywhere" (true) or is not (false). An entry that breaks
    // the rule, or has a member of the wrong type, is left out and its problems added to
    // `refused` (an entry without a City, or that is not an object, counts in the half
    // with a place). Text that is not a JSON array throws as above.
    // With `refusedEverywhere` given (and `everywhere` not), the problems of entries whose
    // City is "Everywhere" go there instead, so that one import serves both halves.
    // `capacity`: as StoryRule::ForEachFast takes it.
    static std::vector<StoryPtr> ImportKeptStories(
        std::string_view json, std::vector<StoryRule::Problem>& refused,
        std::optional<bool> everywhere = {},
        std::vector<StoryRule::Problem>* refusedEverywhere = nullptr, size_t capacity = 0);
    // The entries whose City is not exactly "Everywhere" (an entry without City passes).
    static std::vector<StoryPtr> ImportStoriesWithLocation(std::string_view json);
    // The entries whose City is exactly "Everywhere".
    static std::vector<StoryPtr> ImportStoriesWithoutLocation(std::string_view json);

    // The lines of a subtitle list in the language of the preference "Language", keyed
    // by their times. The entries SubtitleList refuses are left out, their problems put in
    // `problems` when given. Throws a PlatformError when the text is not a subtitle list or
    // the preference names none of the app's languages.
    static Subtitles ImportSubtitles(std::string_view json, const Preferences& preferences,
                                     std::vector<SubtitleList::Problem>* problems = nullptr);

    // The City of the stories that are not tied to a place.
    static constexpr const char* kEverywhere = "Everywhere";
};

}  // namespace wf
