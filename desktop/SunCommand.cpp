#include "desktop/SunCommand.h"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/Cli.h"
#include "desktop/CommandLine.h"
#include "platform/Json.h"
#include "sun/SunPosition.h"
#include "sun/SunlightController.h"

namespace wf::host {

namespace {

constexpr const char* kUsage =
    "wayfable sun --time 2020-06-21T06:00:00Z --lat 38.7 --lon -9.1 [--heading 0] [--json]";

// The yaw as the light's rotation shows it, in 0..360.
float FoldDegrees(float degrees) {
    float folded = std::fmod(degrees, 360.0f);
    if (folded < 0.0f) {
        folded += 360.0f;
    }
    return folded >= 360.0f ? 0.0f : folded;
}

// A single-precision angle as the shortest text that reads back as the same float, so
// that the JSON shows what the light is given and not the widening's extra digits.
double AsWrittenFloat(float value) {
    return std::stod(fmt::format("{}", value));
}

// Three decimals, without a "-0.000" for values that round to zero.
std::string ThreeDecimals(double value) {
    std::string text = fmt::format("{:.3f}", value);
    return text == "-0.000" ? "0.000" : text;
}

}  // namespace

CLI::App& AddSunCommand(CommandLine& line, SunOptions& options) {
    CLI::App& sun = line.AddCommand("sun", "the sun's position and the light's angles", kUsage);
    line.Value(
        sun, "--time", "ISO",
        "the instant, e.g. 2020-06-21T06:00:00Z or 2020-06-21T07:00:00+01:00 (no offset: UTC)",
        [&options](const std::string& value) {
            return ParseIsoDateTime(value, options.time)
                       ? std::string()
                       : "\"" + value +
                             "\" is not a date and time like 2020-06-21T06:00:00Z or "
                             "2020-06-21T07:00:00+01:00";
        },
        true);
    line.Number(sun, "--lat", "DEG", options.lat, -90.0, 90.0,
                "latitude in degrees, -90..90 (north positive)", true);
    line.Number(sun, "--lon", "DEG", options.lon, -180.0, 180.0,
                "longitude in degrees, -180..180 (east positive)", true);
    // A compass reads 0..360; a turn either way is allowed, more is a typing slip.
    line.Number(sun, "--heading", "DEG", options.heading, -360.0, 360.0,
                "where the phone faced at start, degrees clockwise from true north (0)");
    line.Flag(sun, "--json", options.json, "prints one JSON object at full precision");
    return sun;
}

int RunSunCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    CommandLine line(VersionLine());
    SunOptions options;
    AddSunCommand(line, options);
    std::vector<std::string> args{"sun"};
    args.insert(args.end(), argv, argv + argc);
    const CommandLine::Outcome outcome = line.Parse(args, out, err);
    return outcome.done ? outcome.status : RunSun(options, out);
}

int RunSun(const SunOptions& options, std::FILE* out) {
    const SunPosition::Position sun =
        SunPosition::CalculateSunPosition(options.time, options.lat, options.lon);
    // The controller takes the heading as a single-precision compass reading.
    const glm::vec3 euler = SunlightEuler(sun, static_cast<float>(options.heading));
    const float pitch = euler.x;
    const float yaw = FoldDegrees(euler.y);

    if (options.json) {
        Json j = Json::object();
        j["altitude"] = sun.Altitude;
        j["azimuth"] = sun.Azimuth;
        j["pitch"] = AsWrittenFloat(pitch);
        j["yaw"] = AsWrittenFloat(yaw);
        std::fprintf(out, "%s\n", ToCompactText(j).c_str());
    } else {
        std::fprintf(out, "altitude %s\nazimuth %s\npitch %s\nyaw %s\n",
                     ThreeDecimals(sun.Altitude).c_str(), ThreeDecimals(sun.Azimuth).c_str(),
                     ThreeDecimals(pitch).c_str(), ThreeDecimals(yaw).c_str());
    }
    return 0;
}

}  // namespace wf::host
