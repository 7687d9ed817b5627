#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace wf {

// A character's sentence file: an object with one member per language ("English",
// "Portuguese", "French", "Spanish", "Italian", "German"), each holding "sentence" (texts)
// and "time" (the seconds each stays on screen, whole seconds). The character manager plays
// what Read keeps and logs what it says is wrong; `wayfable check` reports the same
// problems in the same words.
class SentenceFile {
  public:
    struct Problem {
        std::string entry;  // the language, or empty for the whole file
        std::string what;
    };
    // One sentence that can be shown, with its wait in whole seconds.
    struct Sentence {
        std::string text;
        int32_t seconds = 0;
    };

    // The language keys, by the subtitle control's index.
    static constexpr std::array<const char*, 6> kLanguages = {"English", "Portuguese", "French",
                                                              "Spanish", "Italian",    "German"};
    // Waits are whole seconds in 32-bit integers; a longer time cannot be waited for.
    static constexpr double kLongestTime = 2147483647.0;

    // The lines of each language by kLanguages slot; none for a language the file lacks or
    // whose member is not a language object. A sentence that is not text, or whose time is
    // not a number of seconds within kLongestTime or is missing, is left out.
    std::array<std::optional<std::vector<Sentence>>, kLanguages.size()> languages;
    // What is wrong, language by language in kLanguages order.
    std::vector<Problem> problems;

    // Reads a parsed file (an object; any other value holds no language).
    static SentenceFile Read(const Json& json);
    // Reads text; throws PlatformError when it is not a JSON object (`file` names it).
    static SentenceFile Parse(std::string_view text, const std::string& file);
    // Whether a parsed object has a member of a language: it reads as a sentence file.
    static bool HasLanguage(const Json& json);
    // The problem as one line: "FILE: LANGUAGE: what".
    static std::string Line(const std::string& file, const Problem& problem);
};

}  // namespace wf
