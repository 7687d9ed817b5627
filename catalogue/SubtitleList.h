#pragma once

#include <string>
#include <vector>

#include "catalogue/SubtitlesJSON.h"
#include "platform/Json.h"

namespace wf {

// The rule of a subtitle list ({"subtitles": [{"time": 1.5, "text": {"en": "...", ...}}]}),
// the one the app's readers (the importer, the guided tour) and `wayfable check` share: a
// list is an object with a "subtitles" array; each entry an object with a "time" number
// within kLongestTime seconds either side of 0 that no earlier entry has, and a "text"
// object with a line in each of the five languages. An entry that breaks it is left out;
// the readers log its problem in the words the check prints.
class SubtitleList {
  public:
    struct Problem {
        std::string entry;  // "subtitle N", or empty for the whole list
        std::string what;
    };

    // Subtitle times are waited for in whole seconds held in 32-bit integers.
    static constexpr double kLongestTime = 2147483647.0;

    // The entries that keep the rule, in list order.
    SubtitlesJSON list;
    // What is wrong, entry by entry; a list without a "subtitles" array has one problem
    // for the whole list and no entries.
    std::vector<Problem> problems;

    static SubtitleList Read(const Json& json);
    // Whether the whole list is refused (it has no "subtitles" array).
    bool Refused() const { return !problems.empty() && problems.front().entry.empty(); }
    // The problem as one line: "FILE: ENTRY: what".
    static std::string Line(const std::string& file, const Problem& problem);
};

}  // namespace wf
