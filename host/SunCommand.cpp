#include "host/SunCommand.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "sun/SunPosition.h"
#include "sun/SunlightController.h"
#include "platform/NumberText.h"

namespace wf::host {

namespace {

constexpr const char* kUsage =
    "usage: wayfable sun --time 2020-06-21T06:00:00Z --lat 38.7 --lon -9.1 [--heading 0] "
    "[--json]";

// A whole argument read as a finite number; "1e400", "nan", "12abc" and " 1" are not.
std::optional<double> ReadNumber(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = ParseFloat(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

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

struct Options {
    std::optional<LocalDateTime> time;
    std::optional<double> lat;
    std::optional<double> lon;
    double heading = 0.0;
    bool json = false;
};

// Reads the options; on a fault writes its one line to `err` and returns false.
bool ParseOptions(int argc, char** argv, std::FILE* err, Options& options) {
    const auto fail = [&](const std::string& line) {
        std::fprintf(err, "wayfable sun: %s\n", line.c_str());
        return false;
    };
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (arg != "--time" && arg != "--lat" && arg != "--lon" && arg != "--heading") {
            return fail(arg.rfind("-", 0) == 0 ? "unknown option \"" + arg + "\""
                                               : "unexpected argument \"" + arg + "\"");
        }
        if (i + 1 >= argc) {
            return fail(arg + " needs a value");
        }
        const std::string value = argv[++i];
        if (arg == "--time") {
            LocalDateTime when;
            if (!ParseIsoDateTime(value, when)) {
                return fail("--time \"" + value +
                            "\" is not a date and time like 2020-06-21T06:00:00Z or "
                            "2020-06-21T07:00:00+01:00");
            }
            options.time = when;
            continue;
        }
        const std::optional<double> number = ReadNumber(value);
        if (!number) {
            return fail(arg + " \"" + value + "\" is not a number");
        }
        if (arg == "--lat") {
            if (std::abs(*number) > 90.0) {
                return fail("--lat " + value + " is outside -90..90");
            }
            options.lat = number;
        } else if (arg == "--lon") {
            if (std::abs(*number) > 180.0) {
                return fail("--lon " + value + " is outside -180..180");
            }
            options.lon = number;
        } else {
            // A compass reads 0..360; a turn either way is allowed, more is a typing slip.
            if (std::abs(*number) > 360.0) {
                return fail("--heading " + value + " is outside -360..360");
            }
            options.heading = *number;
        }
    }
    for (const auto& [given, name] : {std::pair{options.time.has_value(), "--time"},
                                      std::pair{options.lat.has_value(), "--lat"},
                                      std::pair{options.lon.has_value(), "--lon"}}) {
        if (!given) {
            return fail(std::string("missing ") + name + " (" + kUsage + ")");
        }
    }
    return true;
}

}  // namespace

int RunSunCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc == 1 &&
        (std::string_view(argv[0]) == "--help" || std::string_view(argv[0]) == "help")) {
        std::fprintf(out, "%s\n", kUsage);
        return 0;
    }
    Options options;
    if (!ParseOptions(argc, argv, err, options)) {
        return 2;
    }
    const SunPosition::Position sun =
        SunPosition::CalculateSunPosition(*options.time, *options.lat, *options.lon);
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
