#include "platform/Clock.h"

#include <fmt/format.h>
#include <cstdio>

namespace wf {

bool ParseIsoDateTime(const std::string& text, LocalDateTime& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != 19) {
        return false;
    }
    size_t pos = 19;
    long micros = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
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
            if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d", &oh, &om) != 2 || oh > 23 ||
                om > 59) {
                return false;
            }
            offsetMinutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
        } else {
            return false;
        }
    }
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year(year),
                             std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    const auto local =
        sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
    out.offset = minutes(offsetMinutes);
    out.utc = time_point_cast<microseconds>(local - out.offset);
    return true;
}

std::string FormatIsoDateTime(const LocalDateTime& when) {
    using namespace std::chrono;
    const auto local = when.Local();
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> tod{floor<seconds>(local - day)};
    const long off = when.offset.count();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", int(ymd.year()),
                       unsigned(ymd.month()), unsigned(ymd.day()), tod.hours().count(),
                       tod.minutes().count(), tod.seconds().count(), off < 0 ? '-' : '+',
                       std::abs(off) / 60, std::abs(off) % 60);
}

}  // namespace wf
