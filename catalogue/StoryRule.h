#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Json.h"

namespace wf {

// The rule of one story of a catalogue, the one the stories list and `wayfable check`
// share: a "StoryId" text, safe as a resource name and used by no earlier story; a "City"
// text; and "StoryName", "CharacterName" and "Description" objects with a text that is not
// empty in each of the five languages, and only texts in any other. The stories list leaves out a
// story that breaks it and logs its problems in the words the check prints. (The place, "Latitude"
// and "Longitude", is read where distances are measured, and checked by the check.)
class StoryRule {
  public:
    struct Problem {
        std::string entry;  // the story's id, or "entry N" without one
        std::string what;
    };

    // The members of one story that the rule reads, the same from either JSON reader.
    // Texts are views into the reader's tree. Where a member is repeated the last one
    // counts, as in the JSON tree.
    struct Fields {
        std::string_view id;    // empty when absent or not text
        std::string_view city;  // the same
        struct Coordinate {
            bool present = false;
            bool text = false;
            std::string_view value;
        };
        Coordinate coordinates[2];  // latitude, longitude
        struct Map {
            bool object = false;
            bool texts[5] = {};  // by kLanguageCodes: a text that is not empty
            // The first member of another language whose value is not text (which no
            // record can hold); empty when there is none.
            std::string_view notText;
            bool hasNotText = false;
        };
        Map maps[3];  // kMapKeys
    };

    static constexpr std::array<const char*, 3> kMapKeys = {"StoryName", "CharacterName",
                                                            "Description"};

    // Calls `fn` for each entry of a catalogue, in order, with its fields, or null for an
    // entry that is not an object. ForEachFast reads through simdjson's tree, and returns
    // false, having called nothing, for text it does not take (numbers beyond 64-bit
    // integers, a byte-order mark, text that is not an array); ForEach reads the JSON tree
    // of an array.
    // Text whose memory goes on for kPadding bytes after it (`capacity` from its start)
    // is parsed where it lies; other text is copied for the parser first.
    using Visit = std::function<void(size_t index, const Fields* fields)>;
    static constexpr size_t kPadding = 64;
    static bool ForEachFast(std::string_view text, const Visit& fn, size_t capacity = 0);
    static void ForEach(const Json& array, const Visit& fn);

    // The name a story's problems go under: its id, or "entry N".
    static std::string EntryName(const Fields& story, size_t index);
    // Story ids name resource files: letters, digits, '_', '-' and '.', not starting with
    // '.' and without "..".
    static bool IsSafeResourceName(std::string_view id);

    // The parts of the rule, in the order the check reports them. CheckId returns whether
    // the id is a safe resource name (what a thumbnail may be looked up by).
    static bool CheckId(const Fields& story, const std::string& entry,
                        std::unordered_set<std::string>& seenIds, std::vector<Problem>& out);
    static void CheckCity(const Fields& story, const std::string& entry, std::vector<Problem>& out);
    static void CheckMaps(const Fields& story, const std::string& entry, std::vector<Problem>& out);
    // The whole rule for one story.
    static std::vector<Problem> Check(const Fields& story, size_t index,
                                      std::unordered_set<std::string>& seenIds);
    // The problem as one line: "FILE: ENTRY: what".
    static std::string Line(const std::string& file, const Problem& problem);
};

}  // namespace wf
