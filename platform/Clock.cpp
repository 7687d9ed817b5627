/*
 * Reads and writes ISO date-times with a zone offset. Parsing takes the fixed 19 characters first,
 * then an optional fraction, then an optional zone. The result is written only after every part
 * has passed, so a failed parse leaves it untouched. Formatting goes back through local time and
 * drops the fraction.
 */
#include "platform/Clock.h"

#include <fmt/format.h>

namespace wf {

namespace {

// Reads exactly `count` digits at text[pos]; nothing else (no sign, no blank) is a digit.
bool ReadDigits(const std::string& text, size_t pos, size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool ParseIsoDateTime(const std::string& text, LocalDateTime& out) {
    // "YYYY-MM-DDTHH:MM:SS": every field is its digits and the separators are fixed.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test must come before the separators are indexed, because the year check alone
    // vouches for only four characters.
    if (!ReadDigits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day) ||
        text[10] != 'T' || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, minute) || text[16] != ':' || !ReadDigits(text, 17, 2, second)) {
        return false;
    }
    size_t pos = 19;
    long micros = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // The first digit counts 100000 microseconds and each further one a tenth of the last, so
        // ".25" gives 200000 + 50000. From the seventh digit on the scale is 0: digits are
        // accepted but add nothing.
        long scale = 100000;
        const size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            micros += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) {
            return false;
        }
    }
    int offsetMinutes = 0;
    if (pos < text.size()) {
        if (text[pos] == 'Z' && pos + 1 == text.size()) {
            offsetMinutes = 0;
        } else if ((text[pos] == '+' || text[pos] == '-') && text.size() == pos + 6 &&
                   text[pos + 3] == ':') {
            int oh = 0, om = 0;
            if (!ReadDigits(text, pos + 1, 2, oh) || !ReadDigits(text, pos + 4, 2, om) || oh > 23 ||
                om > 59) {
                return false;
            }
            // The sign covers hours and minutes together: "-03:30" gives -210.
            offsetMinutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
        } else {
            return false;
        }
    }
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year(year),
                             std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    // Second 60 passes for leap seconds and rolls over, so 23:59:60 becomes midnight of the next
    // day.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    const auto local =
        sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
    out.offset = minutes(offsetMinutes);
    // The fields are local, so the offset is subtracted: 07:00 at +01:00 is 06:00 UTC.
    out.utc = time_point_cast<microseconds>(local - out.offset);
    return true;
}

std::string FormatIsoDateTime(const LocalDateTime& when) {
    using namespace std::chrono;
    const auto local = when.Local();
    // Rounds down rather than towards zero, so that moments before 1970 still get the right day
    // and no negative time.
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> tod{floor<seconds>(local - day)};
    // The sign is written apart from the digits, since an offset of -30 minutes has 0 hours and
    // would lose it.
    const long off = when.offset.count();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", int(ymd.year()),
                       unsigned(ymd.month()), unsigned(ymd.day()), tod.hours().count(),
                       tod.minutes().count(), tod.seconds().count(), off < 0 ? '-' : '+',
                       std::abs(off) / 60, std::abs(off) % 60);
}

}  // namespace wf
