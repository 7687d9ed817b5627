/*
 * Plays a recorded walk back as a location service. ReadFile loads the file; ParseFile picks the
 * GPX or the NMEA parser by the first character that is not blank; both parsers gather raw points
 * and problems and end in Assemble, which puts them in order and turns times into seconds from the
 * first point. A bad point or line costs itself and a message; a file that gives no point at all
 * throws. After Start, LastReading takes the time passed on the clock and PositionAt interpolates
 * between the two points around it.
 */
#include "backends/TrackLocation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "backends/AtomicFile.h"
#include "platform/NumberText.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// A point as read, before times are made relative to the first one.
struct RawPoint {
    Instant time;
    double latitude = 0.0;
    double longitude = 0.0;
    int line = 0;
};

// The cast matters: std::isspace is undefined for negative values other than EOF, and bytes above
// 127 are negative where char is signed.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A whole decimal number, nothing before or after it but blanks.
bool ParseNumber(std::string_view text, double& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [ptr, ec] = ParseFloat(text.data(), text.data() + text.size(), out);
    // Stopping short of the end means stray characters, so "12abc" is refused. isfinite is needed
    // for the callers' range checks: a NaN would pass a test such as fabs(x) > 90.0, which is
    // false for it.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// A skipped line or point, kept with its line so that messages come out in file order.
struct Problem {
    int line = 0;
    std::string text;
};

// Keeps the points in time order: a point earlier than the one kept before it is
// skipped with a problem, one at the same instant is the same fix told twice (an NMEA
// receiver sends RMC and GGA for each fix) and is dropped quietly.
TrackLocation::Track Assemble(const std::string& file, const std::vector<RawPoint>& raw,
                              std::vector<Problem> problems) {
    TrackLocation::Track track;
    track.file = file;
    std::vector<RawPoint> kept;
    // `kept` ends up strictly rising in time. Points at seconds 10, 12, 11, 12, 15 leave 10, 12
    // and 15: the 11 is reported, the second 12 dropped. The comparison is with the last point
    // kept, not the last one read.
    for (const RawPoint& point : raw) {
        if (!kept.empty() && point.time <= kept.back().time) {
            if (point.time < kept.back().time) {
                problems.push_back(
                    {point.line, fmt::format("point skipped: its time is before that of the "
                                             "point on line {}",
                                             kept.back().line)});
            }
            continue;
        }
        kept.push_back(point);
    }
    for (const RawPoint& point : kept) {
        const double seconds =
            std::chrono::duration<double>(point.time - kept.front().time).count();
        track.points.push_back({seconds, point.latitude, point.longitude, point.line});
    }
    // The parser's problems stand first in the list and the time-order ones after them; sorting by
    // line merges the two, and a stable sort keeps the order of problems on the same line.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    for (const Problem& problem : problems) {
        track.problems.push_back(fmt::format("{}:{}: {}", file, problem.line, problem.text));
    }
    return track;
}

// Line numbers of offsets that only move forward.
class LineCounter {
  public:
    // Keeps a reference, so the text must outlive the counter.
    explicit LineCounter(const std::string& text) : text_(text) {}
    // Goes on from the last offset asked for, which makes a whole file cost one pass. An offset
    // before that one gets the line already reached. A line break at `offset` itself does not
    // count yet.
    int At(size_t offset) {
        for (; pos_ < offset && pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\n') {
                ++line_;
            }
        }
        return line_;
    }

  private:
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---- GPX ----

struct Tag {
    std::string name;  // local name, without a namespace prefix
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool wellFormed = true;
};

std::string LocalName(const std::string& name) {
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Reads the tag that starts at text[start] == '<' and leaves `end` just past its '>'.
// Attribute values may be in single or double quotes, with blanks around '='; a '>'
// inside quotes does not end the tag.
Tag ReadTag(const std::string& text, size_t start, size_t& end) {
    Tag tag;
    size_t i = start + 1;
    const size_t n = text.size();
    if (i < n && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const size_t nameStart = i;
    while (i < n && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') {
        ++i;
    }
    tag.name = LocalName(text.substr(nameStart, i - nameStart));
    // Each turn reads one attribute or ends the tag. Whatever the way out, `end` lies behind
    // `start`, so the caller moves forward; text that stops inside the tag puts `end` at the end
    // of the text.
    for (;;) {
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        if (i >= n) {
            tag.wellFormed = false;
            end = n;
            return tag;
        }
        if (text[i] == '>') {
            end = i + 1;
            return tag;
        }
        // A '/' without '>' behind it falls through, gives an empty attribute name below and so
        // makes the tag malformed.
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '>') {
            tag.selfClosing = true;
            end = i + 2;
            return tag;
        }
        const size_t attrStart = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') {
            ++i;
        }
        std::string attr = text.substr(attrStart, i - attrStart);
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        if (attr.empty() || i >= n || text[i] != '=') {
            break;
        }
        ++i;
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        if (i >= n || (text[i] != '"' && text[i] != '\'')) {
            break;
        }
        const char quote = text[i++];
        // Runs to the same kind of quote, so the other kind may stand inside the value. The value
        // is kept as written; entities are not decoded.
        const size_t close = text.find(quote, i);
        if (close == std::string::npos) {
            tag.wellFormed = false;
            end = n;
            return tag;
        }
        tag.attributes.emplace_back(LocalName(attr), text.substr(i, close - i));
        i = close + 1;
    }
    // Something in the tag is not an attribute: skip to its end and say it is broken.
    tag.wellFormed = false;
    const size_t close = text.find('>', i);
    end = close == std::string::npos ? n : close + 1;
    return tag;
}

// The first of two attributes with the same name wins. The pointer leads into `tag` and must not
// outlive it.
const std::string* FindAttribute(const Tag& tag, const std::string& name) {
    for (const auto& [key, value] : tag.attributes) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

struct PendingPoint {
    int line = 0;
    Tag tag;
    // Unset means that no complete time element was read; an empty string means there was one with
    // nothing in it. FinishGpxPoint words the two differently.
    std::optional<std::string> time;
};

// Adds either one raw point or one problem, never both. The order of the tests decides the
// message: a malformed tag comes first because ReadTag stops collecting attributes at the fault,
// and a complaint about a missing lat or lon would then mislead.
void FinishGpxPoint(const PendingPoint& p, std::vector<RawPoint>& raw,
                    std::vector<Problem>& problems) {
    const auto fail = [&](const std::string& why) {
        problems.push_back({p.line, "track point skipped: " + why});
    };
    if (!p.tag.wellFormed) {
        return fail("the trkpt tag is malformed");
    }
    RawPoint point;
    point.line = p.line;
    const std::string* lat = FindAttribute(p.tag, "lat");
    const std::string* lon = FindAttribute(p.tag, "lon");
    if (lat == nullptr || lon == nullptr) {
        return fail("it needs both lat and lon");
    }
    if (!ParseNumber(*lat, point.latitude) || std::fabs(point.latitude) > 90.0) {
        return fail(fmt::format("lat \"{}\" is not a latitude", *lat));
    }
    if (!ParseNumber(*lon, point.longitude) || std::fabs(point.longitude) > 180.0) {
        return fail(fmt::format("lon \"{}\" is not a longitude", *lon));
    }
    if (!p.time) {
        return fail("it has no time");
    }
    LocalDateTime when;
    const std::string timeText(Trim(*p.time));
    if (!ParseIsoDateTime(timeText, when)) {
        return fail(fmt::format("time \"{}\" is not a date and time", timeText));
    }
    point.time = when.utc;
    raw.push_back(point);
}

// ---- NMEA ----

struct NmeaFix {
    int line = 0;
    std::optional<std::chrono::sys_days> date;  // RMC carries one, GGA does not
    std::chrono::microseconds timeOfDay{0};
    double latitude = 0.0;
    double longitude = 0.0;
};

// Empty fields are kept, since ParseNmeaLine goes by position: "a,,b" gives three. The views point
// into the line and must not outlive its text.
std::vector<std::string_view> SplitFields(std::string_view body) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = body.find(',');
        fields.push_back(body.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        body.remove_prefix(comma + 1);
    }
}

// False for empty text, which also makes a '.' with no digits after it an error in the time and
// coordinate readers.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool ParseTimeOfDay(std::string_view text, std::chrono::microseconds& out) {
    if (text.size() < 6 || !AllDigits(text.substr(0, 6))) {
        return false;
    }
    const int h = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[2] - '0') * 10 + (text[3] - '0');
    const int s = (text[4] - '0') * 10 + (text[5] - '0');
    // "hhmmss" with an optional fraction of digits, as the format has it: a number reader
    // would also take exponents ("120000.5e300" overflowed, "120000.9e9" moved the fix
    // 285 years on).
    long long micros = 0;
    if (text.size() > 6) {
        const std::string_view fraction = text.substr(7);
        if (text[6] != '.' || !AllDigits(fraction)) {
            return false;
        }
        long long scale = 100000;
        // Digits weigh 100000, 10000 and so on down to 1 microsecond: ".25" gives 200000 + 50000 =
        // 250000. Digits past the sixth are cut off, not rounded.
        for (size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) {
            micros += (fraction[i] - '0') * scale;
        }
    }
    // Second 60 is let through, as a leap second has it; 23:59:60 comes out as 24 hours, which is
    // midnight of the next day once the date is added.
    if (h > 23 || m > 59 || s > 60) {
        return false;
    }
    out = std::chrono::hours(h) + std::chrono::minutes(m) + std::chrono::seconds(s) +
          std::chrono::microseconds(micros);
    return true;
}

bool ParseDate(std::string_view text, std::chrono::sys_days& out) {
    if (text.size() != 6 || !AllDigits(text)) {
        return false;
    }
    const unsigned d = unsigned((text[0] - '0') * 10 + (text[1] - '0'));
    const unsigned m = unsigned((text[2] - '0') * 10 + (text[3] - '0'));
    const int yy = (text[4] - '0') * 10 + (text[5] - '0');
    // Two-digit years: receivers of the last century wrote 80-99.
    const int year = yy < 80 ? 2000 + yy : 1900 + yy;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(m),
                                          std::chrono::day(d)};
    // Digits alone would let 310221 through, the 31st of February; ok() knows the calendar and
    // refuses it.
    if (!ymd.ok()) {
        return false;
    }
    out = std::chrono::sys_days(ymd);
    return true;
}

// "ddmm.mmmm" with N/S, or "dddmm.mmmm" with E/W.
bool ParseCoordinate(std::string_view value, std::string_view hemisphere, bool latitude,
                     double& out) {
    const auto dot = value.find('.');
    const std::string_view whole = value.substr(0, dot);
    const size_t degreeDigits = latitude ? 2 : 3;
    // A fixed count of digits, four for latitude and five for longitude, shows where degrees end
    // and minutes begin. Together with the next test it also keeps signs and exponents away from
    // ParseNumber.
    if (whole.size() != degreeDigits + 2 || !AllDigits(whole)) {
        return false;
    }
    if (dot != std::string_view::npos && !AllDigits(value.substr(dot + 1))) {
        return false;
    }
    double number = 0.0;
    if (!ParseNumber(value, number)) {
        return false;
    }
    // The hundreds are the degrees: "4722.5" is floor(47.225) = 47 degrees and 22.5 minutes, so 47
    // + 22.5 / 60 = 47.375, negated further down for S or W.
    const double degrees = std::floor(number / 100.0);
    const double minutes = number - degrees * 100.0;
    if (minutes >= 60.0) {
        return false;
    }
    out = degrees + minutes / 60.0;
    // Needed besides the minutes test: "9030.0" as a latitude has valid minutes but means 90.5
    // degrees.
    if (out > (latitude ? 90.0 : 180.0)) {
        return false;
    }
    if (hemisphere == (latitude ? "S" : "W")) {
        out = -out;
    } else if (hemisphere != (latitude ? "N" : "E")) {
        return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads one line; returns a fix, or nothing with a problem added when the line is bad,
// or nothing and no problem for a line that carries no fix (another sentence, a void
// fix, a blank line or a comment).
std::optional<NmeaFix> ParseNmeaLine(std::string_view line, int lineNumber,
                                     std::vector<Problem>& problems) {
    // Trimming also takes off the '\r' of a Windows line ending; with it the checksum would not
    // sit at the end of the line.
    line = Trim(line);
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const auto problem = [&](const std::string& why) {
        problems.push_back({lineNumber, "line skipped: " + why});
        return std::nullopt;
    };
    if (line.front() != '$' && line.front() != '!') {
        return problem("not an NMEA sentence");
    }
    const std::string_view type = line.substr(1, line.find(',') - 1);
    const bool rmc = type == "GPRMC" || type == "GNRMC";
    const bool gga = type == "GPGGA" || type == "GNGGA";
    // Left before the checksum test, so damage in other sentences raises no problem.
    if (!rmc && !gga) {
        return std::nullopt;  // other sentences carry nothing for the position
    }
    const auto star = line.find('*');
    // The length test stands before the two digit tests because it guarantees that star + 1 and
    // star + 2 exist.
    if (star == std::string_view::npos || star + 3 != line.size() || HexValue(line[star + 1]) < 0 ||
        HexValue(line[star + 2]) < 0) {
        return problem(fmt::format("{} sentence without a checksum \"*hh\" at its end", type));
    }
    const std::string_view body = line.substr(1, star - 1);
    unsigned computed = 0;
    // The checksum is the exclusive or of the bytes between '$' and '*', both left out: a body
    // "AB" would give 41 ^ 42 = 03 in hex.
    for (const char c : body) {
        computed ^= static_cast<unsigned char>(c);
    }
    const unsigned stated = unsigned(HexValue(line[star + 1]) * 16 + HexValue(line[star + 2]));
    if (computed != stated) {
        return problem(
            fmt::format("{} checksum mismatch: the sentence says {:02X}, its text gives {:02X}",
                        type, stated, computed));
    }
    const auto fields = SplitFields(body);
    NmeaFix fix;
    fix.line = lineNumber;
    std::string_view time, lat, ns, lon, ew;
    if (rmc) {
        // The date in field 9 is the furthest one read here, hence ten fields; field 0 is the
        // sentence type. The status is tested before the values, so a void sentence with empty
        // fields is passed over and not reported.
        if (fields.size() < 10) {
            return problem(fmt::format("{} sentence with {} fields, at least 10 expected", type,
                                       fields.size()));
        }
        if (fields[2] != "A") {
            return std::nullopt;  // "V": the receiver had no valid fix
        }
        std::chrono::sys_days date;
        if (!ParseDate(fields[9], date)) {
            return problem(fmt::format("{} date \"{}\" is not ddmmyy", type, fields[9]));
        }
        fix.date = date;
        time = fields[1], lat = fields[3], ns = fields[4], lon = fields[5], ew = fields[6];
    } else {
        if (fields.size() < 7) {
            return problem(fmt::format("{} sentence with {} fields, at least 7 expected", type,
                                       fields.size()));
        }
        if (fields[6].empty() || fields[6] == "0") {
            return std::nullopt;  // fix quality 0: no fix
        }
        time = fields[1], lat = fields[2], ns = fields[3], lon = fields[4], ew = fields[5];
    }
    if (!ParseTimeOfDay(time, fix.timeOfDay)) {
        return problem(fmt::format("{} time \"{}\" is not hhmmss", type, time));
    }
    if (!ParseCoordinate(lat, ns, true, fix.latitude)) {
        return problem(
            fmt::format("{} latitude \"{},{}\" is not ddmm.mm with N or S", type, lat, ns));
    }
    if (!ParseCoordinate(lon, ew, false, fix.longitude)) {
        return problem(
            fmt::format("{} longitude \"{},{}\" is not dddmm.mm with E or W", type, lon, ew));
    }
    return fix;
}

}  // namespace

// Scans from one '<' to the next. `pending` holds the track point being read from its opening to
// its closing tag, and `timeText` gathers its time. Elements other than trkpt and time are passed
// over, as is a time outside a track point or after the point's first complete one.
TrackLocation::Track TrackLocation::ParseGpx(const std::string& text, const std::string& file) {
    std::vector<RawPoint> raw;
    std::vector<Problem> problems;
    LineCounter lines(text);
    std::optional<PendingPoint> pending;
    bool inTime = false;
    std::string timeText;

    size_t pos = 0;
    for (;;) {
        const size_t lt = text.find('<', pos);
        // The time may come in pieces, with a comment in between, so text is appended up to each
        // '<'.
        if (inTime) {
            timeText.append(text, pos, lt == std::string::npos ? std::string::npos : lt - pos);
        }
        if (lt == std::string::npos) {
            break;
        }
        // Gives the offset behind the terminator, or the end of the text if there is none, which
        // ends the scan on the next turn.
        const auto skipTo = [&](const char* terminator, size_t from) {
            const size_t end = text.find(terminator, from);
            return end == std::string::npos ? text.size() : end + std::strlen(terminator);
        };
        // Comments and CDATA sections are tested before the general declaration test further down,
        // which would match them too and stop at the first '>' inside them. Track points within a
        // comment are thus not read.
        if (text.compare(lt, 4, "<!--") == 0) {
            pos = skipTo("-->", lt + 4);
            continue;
        }
        if (text.compare(lt, 9, "<![CDATA[") == 0) {
            pos = skipTo("]]>", lt + 9);
            if (inTime) {
                // The content starts 9 characters in and ends 3 before `pos`. For "abc" in a
                // section at offset 0, `pos` is 15 and 15 - 12 = 3 characters are taken. The max
                // keeps the unsigned length from wrapping when the text ends inside the section.
                timeText.append(text, lt + 9, std::max(pos, lt + 12) - lt - 12);
            }
            continue;
        }
        if (text.compare(lt, 2, "<?") == 0) {
            pos = skipTo("?>", lt + 2);
            continue;
        }
        if (text.compare(lt, 2, "<!") == 0) {
            pos = skipTo(">", lt + 2);
            continue;
        }
        size_t end = 0;
        Tag tag = ReadTag(text, lt, end);
        pos = end;
        if (tag.name == "trkpt" && !tag.closing) {
            if (pending) {
                problems.push_back({pending->line, "track point skipped: it is not closed"});
            }
            // `tag` is moved from here, so the code below reads pending->tag. `lt` only grows from
            // turn to turn, as LineCounter needs.
            pending = PendingPoint{lines.At(lt), std::move(tag), std::nullopt};
            inTime = false;
            if (pending->tag.selfClosing) {
                FinishGpxPoint(*pending, raw, problems);
                pending.reset();
            }
        } else if (tag.name == "trkpt" && tag.closing) {
            if (pending) {
                FinishGpxPoint(*pending, raw, problems);
                pending.reset();
            }
            inTime = false;
        } else if (tag.name == "time" && pending && !pending->time) {
            if (!tag.closing && !tag.selfClosing) {
                inTime = true;
                timeText.clear();
            } else if (tag.selfClosing) {
                pending->time = "";
            } else if (inTime) {
                inTime = false;
                pending->time = timeText;
            }
        }
    }
    if (pending) {
        problems.push_back({pending->line, "track point skipped: it is not closed"});
    }
    return Assemble(file, raw, std::move(problems));
}

// Works in two passes, because a GGA before the first RMC needs a date that comes later in the
// log: first all lines are read into fixes, then the fixes are dated.
TrackLocation::Track TrackLocation::ParseNmea(const std::string& text, const std::string& file) {
    std::vector<Problem> problems;
    std::vector<NmeaFix> fixes;
    std::string_view rest(text);
    int lineNumber = 0;
    while (!rest.empty()) {
        ++lineNumber;
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (auto fix = ParseNmeaLine(line, lineNumber, problems)) {
            fixes.push_back(*fix);
        }
    }

    // GGA sentences carry only the time of day: they take the date of the last RMC before
    // them, or of the first RMC in the log when none came yet, and move to the next day
    // when the clock wraps past midnight. A log of GGA alone starts on an arbitrary day;
    // only the times between its points matter for the walk.
    std::chrono::sys_days day = std::chrono::sys_days(std::chrono::year(2000) / 1 / 1);
    for (const NmeaFix& fix : fixes) {
        if (fix.date) {
            day = *fix.date;
            break;
        }
    }
    std::vector<RawPoint> raw;
    for (const NmeaFix& fix : fixes) {
        if (fix.date) {
            day = *fix.date;
        }
        Instant time = day + fix.timeOfDay;
        // After 23:59:59, a GGA of 00:00:01 lies almost a day back, so it moves to the next day,
        // and `day` stays there for the GGAs that follow. The 12 hours tell a new day from a small
        // step back, which is left for Assemble to skip. An RMC has its own date and is not moved.
        if (!fix.date && !raw.empty() && time + std::chrono::hours(12) < raw.back().time) {
            day += std::chrono::days(1);
            time += std::chrono::days(1);
        }
        raw.push_back({time, fix.latitude, fix.longitude, fix.line});
    }
    return Assemble(file, raw, std::move(problems));
}

// Failures to read the file and running out of memory while parsing leave as PlatformError with
// the path in front; errors that ParseFile throws itself pass through unchanged.
TrackLocation::Track TrackLocation::ReadFile(const std::string& path) {
    // The same words whether the text or what is parsed from it did not fit.
    const auto outOfMemory = [](const std::string& file) {
        return fmt::format("{}: out of memory while reading the track file", file);
    };
    std::string text;
    try {
        text = ReadWholeFile(path, kMaxTrackBytes);
    } catch (const FileReadError& e) {
        switch (e.GetKind()) {
            case FileReadError::Kind::Missing:
                throw PlatformError(
                    fmt::format("{}: cannot open the track file: it does not exist", path));
            case FileReadError::Kind::Folder:
                throw PlatformError(fmt::format("{}: is a folder, not a track file", path));
            case FileReadError::Kind::OutOfMemory:
                throw PlatformError(outOfMemory(path));
            default:
                throw PlatformError(fmt::format("{}: the track file {}", path, e.Reason()));
        }
    }
    try {
        return ParseFile(std::move(text), path);
    } catch (const std::bad_alloc&) {
        throw PlatformError(outOfMemory(path));
    }
}

TrackLocation::Track TrackLocation::ParseFile(std::string text, const std::string& path) {
    // Has to go before the format is chosen: these bytes are not blanks, so a GPX file would seem
    // to start with something other than '<' and be read as NMEA.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);  // a byte-order mark some editors write
    }
    const std::string_view body = Trim(text);
    if (body.empty()) {
        throw PlatformError(fmt::format("{}: the track file is empty", path));
    }
    // The parsers get `text`, not the trimmed `body`, so that line numbers in messages match the
    // file.
    Track track = body.front() == '<' ? ParseGpx(text, path) : ParseNmea(text, path);
    // Problems alone do not fail the file; with at least one good point they are left in the track
    // for the caller.
    if (track.points.empty()) {
        throw PlatformError(fmt::format(
            "{}: no track point with a position and a time{}", path,
            track.problems.empty() ? std::string()
                                   : fmt::format(" ({} skipped; the first: {})",
                                                 track.problems.size(), track.problems.front())));
    }
    return track;
}

TrackLocation::TrackLocation(const Clock& clock, const std::string& path)
    : TrackLocation(clock, ReadFile(path)) {}

TrackLocation::TrackLocation(const Clock& clock, Track track)
    : clock_(clock), track_(std::move(track)) {
    // PositionAt uses front() and back() without a test of its own, so an empty track must not get
    // past here. It also needs the points in rising time; Assemble sees to that, while a track
    // built by other means has to bring it.
    if (track_.points.empty()) {
        throw PlatformError(fmt::format("{}: the track has no point", track_.file));
    }
}

void TrackLocation::Start() {
    // A second Start keeps the first time, so the walk does not begin again.
    if (!startedAt_) {
        startedAt_ = clock_.Now();
    }
}

LocationStatus TrackLocation::Status() const {
    return startedAt_ ? LocationStatus::Running : LocationStatus::Stopped;
}

LocationReading TrackLocation::LastReading() const {
    if (!startedAt_) {
        return PositionAt(0.0);
    }
    // Counts from UTC to UTC, so a change of zone offset does not move the phone. A clock set back
    // before the start gives negative seconds, which PositionAt answers with the first point of a
    // parsed track.
    return PositionAt(std::chrono::duration<double>(clock_.Now().utc - startedAt_->utc).count());
}

LocationReading TrackLocation::PositionAt(double seconds) const {
    const auto& points = track_.points;
    // The first point later than `seconds`; the phone is between it and the one before.
    const auto after = std::upper_bound(points.begin(), points.end(), seconds,
                                        [](double s, const Point& p) { return s < p.seconds; });
    if (after == points.begin()) {
        return {static_cast<float>(points.front().latitude),
                static_cast<float>(points.front().longitude)};
    }
    if (after == points.end()) {
        return {static_cast<float>(points.back().latitude),
                static_cast<float>(points.back().longitude)};
    }
    const Point& a = *(after - 1);
    const Point& b = *after;
    // upper_bound gives a.seconds <= seconds < b.seconds, so the divisor is above 0 and f runs
    // from 0 to just under 1. At 2.5 s between points at 0 s and 10 s, f is 0.25, and latitudes
    // 47.0 and 47.1 give 47.025. The sums stay in double; the result alone is narrowed to float.
    const double f = (seconds - a.seconds) / (b.seconds - a.seconds);
    return {static_cast<float>(a.latitude + (b.latitude - a.latitude) * f),
            static_cast<float>(a.longitude + (b.longitude - a.longitude) * f)};
}

}  // namespace wf
