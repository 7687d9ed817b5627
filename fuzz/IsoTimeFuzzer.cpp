// The one date-and-time parser, which `clock`, `sun --at` and GPX times share. Checked
// against a reading of its own written here: the parser takes exactly the texts
// "YYYY-MM-DDTHH:MM:SS", with an optional fraction of digits and an optional "Z" or
// "+HH:MM"/"-HH:MM", whose fields are in range, and gives the instant they name; what
// it writes reads back as the same instant.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>

#include "fuzz/FuzzCheck.h"
#include "platform/Clock.h"

using namespace wf;
using namespace std::chrono;

namespace {

int Digits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value * 10 + (text[at + i] - '0');
    }
    return value;
}

// The instant the text names, or nothing when it is not a date and time.
std::optional<LocalDateTime> Expected(const std::string& text) {
    static const std::regex kForm(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})"
        "?");
    if (!std::regex_match(text, kForm)) {
        return std::nullopt;
    }
    const year_month_day date{year(Digits(text, 0, 4)),
                              month(static_cast<unsigned>(Digits(text, 5, 2))),
                              day(static_cast<unsigned>(Digits(text, 8, 2)))};
    const int h = Digits(text, 11, 2);
    const int m = Digits(text, 14, 2);
    const int s = Digits(text, 17, 2);
    if (!date.ok() || h > 23 || m > 59 || s > 60) {
        return std::nullopt;
    }
    size_t pos = 19;
    long long micros = 0;
    if (pos < text.size() && text[pos] == '.') {
        long long scale = 100000;
        for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            micros += (text[pos] - '0') * scale;
            scale /= 10;
        }
    }
    int offset = 0;
    if (pos < text.size() && text[pos] != 'Z') {
        const int oh = Digits(text, pos + 1, 2);
        const int om = Digits(text, pos + 4, 2);
        if (oh > 23 || om > 59) {
            return std::nullopt;
        }
        offset = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
    }
    LocalDateTime when;
    when.offset = minutes(offset);
    when.utc =
        sys_days(date) + hours(h) + minutes(m) + seconds(s) + microseconds(micros) - when.offset;
    return when;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    LocalDateTime parsed;
    const bool accepted = ParseIsoDateTime(text, parsed);
    const std::optional<LocalDateTime> expected = Expected(text);
    fuzz::Require(accepted == expected.has_value(),
                  std::string(accepted ? "accepted" : "refused") + " \"" + text + "\"");
    if (!accepted) {
        return 0;
    }
    fuzz::Require(parsed.utc == expected->utc && parsed.offset == expected->offset,
                  "\"" + text + "\" read as " + FormatIsoDateTime(parsed));

    // What the app writes reads back, to the second (the written form has no fraction).
    const std::string written = FormatIsoDateTime(parsed);
    LocalDateTime again;
    fuzz::Require(ParseIsoDateTime(written, again),
                  "the written form \"" + written + "\" of \"" + text + "\" does not read");
    fuzz::Require(again.offset == parsed.offset &&
                      again.utc == floor<seconds>(parsed.utc + parsed.offset) - parsed.offset,
                  "\"" + text + "\" written as \"" + written + "\" reads as another time");
    return 0;
}
