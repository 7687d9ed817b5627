#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wf {

// Finds the first place where a text stops being JSON as the app reads it (ParseJson):
// strict JSON after an optional byte-order mark, nested no deeper than kJsonMaxDepth,
// numbers within a double's range, strings in UTF-8 with JSON's escapes only. ParseJson and
// the content check run it on text the parser refused, to say where and what in the
// app's own words; on any text it finds a fault exactly when ParseJson throws.
class JsonSyntax {
  public:
    struct Fault {
        int line = 0;    // from 1
        int column = 0;  // from 1, in characters (UTF-8 sequences), a tab being one
        std::string what;
    };

    // What a fault at the end of the text says.
    static constexpr const char* kEndOfText = "unexpected end of file";

    JsonSyntax() = delete;

    static std::optional<Fault> Find(std::string_view text);
};

}  // namespace wf
