// An NMEA log as the phone's recorded walk reads it. Each input is read twice: as it is,
// and with every sentence's checksum made right, so that the fuzzer reaches the fields
// behind the checksum. A sentence whose fix is kept must have its time written as the
// format defines it: six digits and an optional fraction of digits.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "backends/TrackLocation.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/TrackCheck.h"

using namespace wf;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The text with the two hex digits after each sentence's '*' set to the XOR of the bytes
// between '$' and '*'.
std::string WithChecksums(const std::string& text) {
    std::string out;
    for (std::string line : Lines(text)) {
        const auto dollar = line.find_first_of("$!");
        const auto star = line.find('*', dollar == std::string::npos ? 0 : dollar);
        if (dollar != std::string::npos && star != std::string::npos) {
            unsigned sum = 0;
            for (size_t i = dollar + 1; i < star; ++i) {
                sum ^= static_cast<unsigned char>(line[i]);
            }
            line.replace(star + 1, std::min<size_t>(2, line.size() - star - 1),
                         fmt::format("{:02X}", sum));
        }
        out += line + "\n";
    }
    return out;
}

void RequireFieldsAsWritten(const TrackLocation::Track& track, const std::string& text) {
    static const std::regex kTime("[0-9]{6}(\\.[0-9]+)?");
    const std::vector<std::string> lines = Lines(text);
    for (const TrackLocation::Point& point : track.points) {
        fuzz::Require(point.line >= 1 && static_cast<size_t>(point.line) <= lines.size(),
                      "a point names line " + std::to_string(point.line) + " of " +
                          std::to_string(lines.size()));
        const std::string& line = lines[static_cast<size_t>(point.line) - 1];
        const auto first = line.find(',');
        const auto second = line.find(',', first + 1);
        const std::string time = line.substr(first + 1, second - first - 1);
        fuzz::Require(std::regex_match(time, kTime),
                      "a fix is kept from a sentence whose time is \"" + time + "\": " + line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = "fuzz.nmea";
    const std::string text(fuzz::AsText(data, size));
    for (const std::string& input : {text, WithChecksums(text)}) {
        const TrackLocation::Track track = TrackLocation::ParseNmea(input, file);
        fuzz::RequireSoundTrack(track, file);
        RequireFieldsAsWritten(track, input);
    }
    return 0;
}
