/*
 * Runs the `wayfable sun` command inside the test process and compares its exit status and the
 * text it writes. Each test passes a list of arguments to Sun, which gives RunSunCommand two
 * in-memory streams and returns what was written to them. Good input must give status 0 and an
 * empty error stream. Bad input must give status 2, no normal output and a single error line. The
 * JSON output is also compared with SunPosition called directly for the same instant and place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/SunCommand.h"
#include "platform/Json.h"
#include "sun/SunPosition.h"

namespace wf::host {
namespace {

// The status starts at -1, which matches neither of the values the tests expect, 0 and 2.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Takes over a buffer that open_memstream allocated and frees it after copying. The stream must be
// closed first, since the pointer and size are not final until then.
std::string Drain(char* buffer, size_t size) {
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The arguments are taken by value because argv needs writable char pointers. They point into
// these strings, which stay unchanged until the command returns. No program or command name goes
// in front: argv[0] is the first option.
Result Sun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    char* outBuffer = nullptr;
    char* errBuffer = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    std::FILE* out = open_memstream(&outBuffer, &outSize);
    std::FILE* err = open_memstream(&errBuffer, &errSize);
    Result r;
    r.status = RunSunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    // Closing flushes the streams and sets the buffers and sizes, so both calls come before Drain.
    std::fclose(out);
    std::fclose(err);
    r.out = Drain(outBuffer, outSize);
    r.err = Drain(errBuffer, errSize);
    return r;
}

// The light points away from the sun: its pitch is the altitude and its yaw is azimuth - heading +
// 180, brought into 0..360. With heading 90 that is 65.844 - 90 + 180 = 155.844. With heading 300
// it is -54.156, shown as 305.844, and at night 181.812 + 180 = 361.812 becomes 1.812.
TEST(SunCommand, PrintsTheSunAndTheLightWithThreeDecimals) {
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"--time", "2020-06-21T06:00:00Z", "--lat", "38.7", "--lon", "-9.1"},
         "altitude 7.448\nazimuth 65.844\npitch 7.448\nyaw 245.844\n"},
        // The same instant written with the local offset.
        {{"--time", "2020-06-21T07:00:00+01:00", "--lat", "38.7", "--lon", "-9.1"},
         "altitude 7.448\nazimuth 65.844\npitch 7.448\nyaw 245.844\n"},
        // Options in any order; the phone faced east at start.
        {{"--heading", "90", "--lon", "-9.1", "--lat", "38.7", "--time", "2020-06-21T06:00:00Z"},
         "altitude 7.448\nazimuth 65.844\npitch 7.448\nyaw 155.844\n"},
        // The yaw is shown as the light's rotation has it, within 0..360.
        {{"--time", "2020-06-21T06:00:00Z", "--lat", "38.7", "--lon", "-9.1", "--heading", "300"},
         "altitude 7.448\nazimuth 65.844\npitch 7.448\nyaw 305.844\n"},
        {{"--time", "2020-06-21T12:00:00Z", "--lat", "38.7", "--lon", "-9.1"},
         "altitude 72.693\nazimuth 149.105\npitch 72.693\nyaw 329.105\n"},
        // Night: the light points up from below the horizon.
        {{"--time", "2000-01-01T00:00:00Z", "--lat", "0", "--lon", "0"},
         "altitude -66.916\nazimuth 181.812\npitch -66.916\nyaw 1.812\n"},
    };
    for (const auto& c : cases) {
        const Result r = Sun(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(SunCommand, JsonCarriesFullPrecisionInItsKeyOrder) {
    const Result r = Sun({"--json", "--time", "2020-06-21T06:00:00Z", "--lat", "38.7", "--lon",
                          "-9.1", "--heading", "10.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    // The first newline is also the last character, so a second line or a missing line end would
    // fail.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    const Json j = ParseJsonObject(r.out, "output");
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"altitude", "azimuth", "pitch", "yaw"}));

    LocalDateTime when;
    ASSERT_TRUE(ParseIsoDateTime("2020-06-21T06:00:00Z", when));
    const SunPosition::Position sun = SunPosition::CalculateSunPosition(when, 38.7, -9.1);
    // The doubles are compared exactly, so an output rounded to a few decimals, like the plain
    // one, would not pass.
    EXPECT_EQ(j["altitude"].get<double>(), sun.Altitude);
    EXPECT_EQ(j["azimuth"].get<double>(), sun.Azimuth);
    // The light gets single-precision angles; they read back as exactly those floats.
    EXPECT_EQ(j["pitch"].get<float>(), static_cast<float>(sun.Altitude));
    // The sum is done in double and narrowed once at the end. Narrowing the azimuth earlier could
    // round differently and break the exact comparison. The result, about 235.344, needs no
    // wrapping.
    EXPECT_EQ(j["yaw"].get<float>(), static_cast<float>(sun.Azimuth - 10.5 + 180.0));
}

// Where err is null, the case checks just the status and the shape of the message; otherwise the
// exact words count too.
TEST(SunCommand, BadOrMissingInputExitsWithTwoAndOneLine) {
    const std::string t = "2020-06-21T06:00:00Z";
    // Digits beyond a double's range.
    const std::string nines(400, '9');
    // Kept in a variable of its own because the table stores a bare pointer to its characters,
    // which must stay valid while the cases run.
    const std::string ninesOutside = "wayfable sun: --lat " + nines + " is outside -90..90\n";
    // Numbers too large for a double, such as 1e999 or the 400 nines, are reported as out of range
    // and quoted as typed, not as "not a number". 2020-02-30 has the right form but is no real
    // date, and "38.7abc" starts with a number but doesn't end with it.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--lat", "38.7", "--lon", "-9.1"},
         "wayfable sun: missing --time (usage: wayfable sun --time 2020-06-21T06:00:00Z "
         "--lat 38.7 --lon -9.1 [--heading 0] [--json])\n"},
        {{"--time", t, "--lon", "-9.1"}, nullptr},
        {{"--time", t, "--lat", "38.7"}, nullptr},
        {{}, nullptr},
        {{"--time", "yesterday", "--lat", "38.7", "--lon", "-9.1"},
         "wayfable sun: --time \"yesterday\" is not a date and time like 2020-06-21T06:00:00Z "
         "or 2020-06-21T07:00:00+01:00\n"},
        {{"--time", "2020-02-30T06:00:00Z", "--lat", "38.7", "--lon", "-9.1"}, nullptr},
        {{"--time", "2020-06-21T06:00:00+1", "--lat", "38.7", "--lon", "-9.1"}, nullptr},
        {{"--time", t, "--lat", "north", "--lon", "-9.1"},
         "wayfable sun: --lat \"north\" is not a number\n"},
        {{"--time", t, "--lat", "38.7abc", "--lon", "-9.1"}, nullptr},
        {{"--time", t, "--lat", "", "--lon", "-9.1"}, nullptr},
        {{"--time", t, "--lat", "nan", "--lon", "-9.1"}, nullptr},
        {{"--time", t, "--lat", "38.7", "--lon", "inf"}, nullptr},
        {{"--time", t, "--lat", "38.7", "--lon", "1e999"},
         "wayfable sun: --lon 1e999 is outside -180..180\n"},
        {{"--time", t, "--lat", nines, "--lon", "-9.1"}, ninesOutside.c_str()},
        {{"--time", t, "--lat", "38.7", "--lon", "-9.1", "--heading", "east"}, nullptr},
        {{"--time", t, "--lat", "91", "--lon", "-9.1"},
         "wayfable sun: --lat 91 is outside -90..90\n"},
        {{"--time", t, "--lat", "38.7", "--lon", "-180.5"}, nullptr},
        {{"--time", t, "--lat", "38.7", "--lon", "-9.1", "--heading", "1e300"}, nullptr},
        {{"--time", t, "--lat", "38.7", "--lon"}, "wayfable sun: --lon needs a value\n"},
        {{"--time", t, "--lat", "38.7", "--lon", "-9.1", "--fast"},
         "wayfable sun: unknown option \"--fast\"\n"},
        {{"--time", t, "--lat", "38.7", "--lon", "-9.1", "Lisbon"},
         "wayfable sun: unexpected argument \"Lisbon\"\n"},
    };
    for (const auto& c : cases) {
        // The brackets make an empty argument visible in a failure, as "[]".
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        const Result r = Sun(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Stops the case here if nothing was written, since size() - 1 below would wrap round for
        // an empty string.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("wayfable sun: ", 0), 0u) << r.err;
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// The limits themselves belong to the ranges. A negative heading, a fraction of a second and an
// exponent are accepted too: 1e1 is latitude 10. Just the status is checked, not the angles.
TEST(SunCommand, EdgesOfTheRangesAreAccepted) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--time", "2020-06-21T06:00:00Z", "--lat", "90", "--lon", "180"},
             {"--time", "2020-06-21T06:00:00Z", "--lat", "-90", "--lon", "-180", "--heading",
              "-360"},
             {"--time", "2020-06-21T06:00:00.25Z", "--lat", "1e1", "--lon", "0"},
         }) {
        const Result r = Sun(args);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

}  // namespace
}  // namespace wf::host
