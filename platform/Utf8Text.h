#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace wf {

// Text that must go out as UTF-8 (JSON output, the transcript) although it came from
// outside: a file name, a file's content, a log line quoting either. Each byte that is not
// part of a well-formed UTF-8 sequence becomes U+FFFD, and the count of such bytes is
// returned so that the output can say that it was changed.
class Utf8Text {
  public:
    // The text with every invalid byte replaced; `replaced` (when given) gets their count.
    static std::string Repair(std::string_view text, size_t* replaced = nullptr);
    // Repairs every string and member name of a tree in place; returns the bytes replaced.
    static size_t RepairTree(Json& json);
    // What an output line adds when it had to replace bytes, e.g. "2 bytes that are not
    // UTF-8 are shown as U+FFFD".
    static std::string Note(size_t replaced);
    // The length of the well-formed UTF-8 sequence at text[i] (i < size), or 0 when the byte
    // there starts none: overlong forms, surrogates and code points past U+10FFFF are not
    // well formed.
    static size_t SequenceAt(std::string_view text, size_t i);
    // The key under which JSON output carries that note.
    static constexpr const char* kNoteKey = "replaced";
};

}  // namespace wf
