/*
 * Turns GPX and NMEA text into tracks of timed positions and replays them against a clock. Parsing
 * keeps the usable points, with seconds counted from the first of them, and puts one message
 * naming file and line in the problems list for each skipped entry. The replay takes a track, or a
 * path it reads itself, and works out the reading from the time passed since Start. A source that
 * yields no point at all is an exception, not a problem entry.
 */
#include "backends/TrackLocation.h"

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/SimulatedClock.h"
#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A sentence with its checksum, so that cases can be written as plain fields.
std::string Sentence(const std::string& body) {
    // The checksum is the XOR of the characters between $ and *, written as two hexadecimal
    // digits. For "AB" it is 0x41 ^ 0x42 = 3, giving "$AB*03"; without the padding of 02X the zero
    // would be lost.
    unsigned sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    return fmt::format("${}*{:02X}", body, sum);
}

// The seconds count from the track's first accepted point, and the line, counted from 1, is where
// the point begins in the file.
struct Expected {
    double seconds;
    double latitude;
    double longitude;
    int line;
};

void ExpectPoints(const TrackLocation::Track& track, const std::vector<Expected>& expected) {
    // Stops this helper before the loop could index past the shorter list. It does not end the
    // calling test, which goes on to its own checks.
    ASSERT_EQ(track.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(fmt::format("point {}", i));
        EXPECT_NEAR(track.points[i].seconds, expected[i].seconds, 1e-6);
        EXPECT_NEAR(track.points[i].latitude, expected[i].latitude, 1e-7);
        EXPECT_NEAR(track.points[i].longitude, expected[i].longitude, 1e-7);
        EXPECT_EQ(track.points[i].line, expected[i].line);
    }
}

// The problem lines name the file and line first, in file order.
void ExpectProblemLines(const TrackLocation::Track& track, const std::string& file,
                        const std::vector<std::pair<int, std::string>>& expected) {
    ASSERT_EQ(track.problems.size(), expected.size()) << ::testing::PrintToString(track.problems);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_THAT(track.problems[i], StartsWith(fmt::format("{}:{}: ", file, expected[i].first)));
        EXPECT_THAT(track.problems[i], HasSubstr(expected[i].second));
    }
}

TEST(TrackLocationGpx, ReadsPointsWhateverTheAttributeOrderQuotesAndBlanks) {
    const std::string gpx = R"(<?xml version="1.0"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>
<trkpt lon="-9.1364" lat="38.7075"><time>2026-05-01T09:30:00Z</time></trkpt>
<trkpt
   lat = '38.7080'
   lon='-9.1356' >
  <ele>10</ele>
  <time>
    2026-05-01T09:30:10.5Z
  </time>
</trkpt>
<!-- a comment with <trkpt lat="1" lon="1"><time>2026-05-01T09:30:11Z</time></trkpt> -->
<gpx:trkpt lat="+38.7085" lon="-9.1348"><gpx:time>2026-05-01T10:30:20+01:00</gpx:time></gpx:trkpt>
<trkptExtension lat="1" lon="1"/>
</trkseg></trk></gpx>
)";
    const auto track = TrackLocation::ParseGpx(gpx, "walk.gpx");
    ExpectPoints(
        track, {{0, 38.7075, -9.1364, 3}, {10.5, 38.7080, -9.1356, 4}, {20, 38.7085, -9.1348, 13}});
    EXPECT_TRUE(track.problems.empty()) << ::testing::PrintToString(track.problems);
}

TEST(TrackLocationGpx, SkipsBadPointsNamingFileAndLine) {
    const std::string gpx = R"(<gpx><trk><trkseg>
<trkpt lat="38.7075" lon="-9.1364"><time>2026-05-01T09:30:00Z</time></trkpt>
<trkpt lat="north" lon="-9.1364"><time>2026-05-01T09:30:05Z</time></trkpt>
<trkpt lat="38.7075"><time>2026-05-01T09:30:06Z</time></trkpt>
<trkpt lat="38.7076" lon="-9.1364"/>
<trkpt lat="98" lon="-9.1364"><time>2026-05-01T09:30:07Z</time></trkpt>
<trkpt lat="38.7077" lon="-9.1364"><time>yesterday</time></trkpt>
<trkpt lat="38.7078" lon="-9.1364"><time>2026-05-01T09:29:00Z</time></trkpt>
<trkpt lat="38.7079" lon="-9.1364"><time>2026-05-01T09:30:10Z</time></trkpt>
<trkpt lat="38.7080" lon=-9.1364><time>2026-05-01T09:30:20Z</time></trkpt>
</trkseg></trk></gpx>
<trkpt lat="38.7081" lon="-9.1364"><time>2026-05-01T09:30:30Z</time>
)";
    const auto track = TrackLocation::ParseGpx(gpx, "bad.gpx");
    ExpectPoints(track, {{0, 38.7075, -9.1364, 2}, {10, 38.7079, -9.1364, 9}});
    ExpectProblemLines(track, "bad.gpx",
                       {{3, "lat \"north\" is not a latitude"},
                        {4, "needs both lat and lon"},
                        {5, "has no time"},
                        {6, "lat \"98\" is not a latitude"},
                        {7, "time \"yesterday\""},
                        {8, "before that of the point on line 2"},
                        {10, "malformed"},
                        {12, "not closed"}});
}

TEST(TrackLocationNmea, ReadsRmcAndGgaFixesOnce) {
    const std::string nmea = fmt::format(
        "# a receiver's first seconds\n"
        "{}\n{}\n\n{}\n{}\r\n{}\n{}\n{}\n{}\n",
        Sentence("GPRMC,092959.00,V,,,,,,,010526,,,N"),     // 2: no fix yet
        Sentence("GPGGA,092959.00,,,,,0,00,99.9,,M,,M,,"),  // 3: no fix yet
        // Written by another program, so that its checksum is not this test's own.
        "$GPRMC,093000.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A*72",  // 5
        Sentence("GPGGA,093000.00,3842.4500,N,00908.1840,W,1,08,1.1,5.0,M,50.0,M,,"),
        Sentence("GPGSA,A,3,01,02,03,,,,,,,,,,1.5,1.1,1.0"),  // 7: not a position
        Sentence("GNGGA,093004.50,3342.0000,S,01830.0000,E,2,08,1.1,5.0,M,50.0,M,,"),
        Sentence("GNRMC,093010.00,A,3342.6000,S,01830.3000,E,0.0,0.0,010526,,,A"),
        Sentence("GPVTG,45.0,T,,M,2.7,N,5.0,K,A"));
    const auto track = TrackLocation::ParseNmea(nmea, "walk.nmea");
    ExpectPoints(track, {{0, 38.7075, -9.1364, 5},
                         {4.5, -33.7, 18.5, 8},
                         {10, -(33 + 42.6 / 60), 18 + 30.3 / 60, 9}});
    EXPECT_TRUE(track.problems.empty()) << ::testing::PrintToString(track.problems);
}

TEST(TrackLocationNmea, SkipsBadLinesNamingFileAndLine) {
    const std::string good = "$GPRMC,093000.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A*72";
    // Entry n of this list becomes line n of the text. Sentence gives the later cases a correct
    // checksum, so that they get past that check and fail on the field they are about. 3861.0000
    // has 61 minutes, 908.1840 lacks the third digit of the degrees, and 310226 is 31 February.
    const std::vector<std::string> lines = {
        good,
        "$GPRMC,093001.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A*72",  // wrong sum
        "$GPRMC,093002.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A",     // none
        "hello",
        Sentence("GPRMC,093003.00,A,3861.0000,N,00908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPRMC,093004.00,A,3842.4500,X,00908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPRMC,093005.00,A,3842.4500,N,908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPRMC,093006.00,A,3842.4500,N,00908.1840,W,2.7,45.0,310226,,,A"),
        Sentence("GPRMC,093007.00,A,3842.4500,N"),
        Sentence("GPGGA,9307,3842.4500,N,00908.1840,W,1,08,1.1,5.0,M,50.0,M,,"),
        Sentence("GPRMC,092000.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPRMC,093010.00,A,3842.5000,N,00908.1840,W,2.7,45.0,010526,,,A"),
        // Digits and a fraction, nothing else: no exponent, no sign.
        Sentence("GPRMC,120000.5e300,A,3842.5000,N,00908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPRMC,120000.9e9,A,3842.5000,N,00908.1840,W,2.7,45.0,010526,,,A"),
        Sentence("GPGGA,120000.-5,3842.4500,N,00908.1840,W,1,08,1.1,5.0,M,50.0,M,,"),
    };
    std::string nmea;
    for (const auto& line : lines) {
        nmea += line + "\n";
    }
    const auto track = TrackLocation::ParseNmea(nmea, "bad.nmea");
    ExpectPoints(track, {{0, 38.7075, -9.1364, 1}, {10, 38 + 42.5 / 60, -9.1364, 12}});
    // Changing 093000 to 093001 turns one character from 0x30 to 0x31, which flips the lowest bit
    // of the sum: 72 becomes 73.
    ExpectProblemLines(track, "bad.nmea",
                       {{2, "checksum mismatch: the sentence says 72, its text gives 73"},
                        {3, "without a checksum"},
                        {4, "not an NMEA sentence"},
                        {5, "latitude \"3861.0000,N\""},
                        {6, "latitude \"3842.4500,X\""},
                        {7, "longitude \"908.1840,W\""},
                        {8, "date \"310226\""},
                        {9, "10 expected"},
                        {10, "time \"9307\""},
                        {11, "before that of the point on line 1"},
                        {13, "time \"120000.5e300\" is not hhmmss"},
                        {14, "time \"120000.9e9\" is not hhmmss"},
                        {15, "time \"120000.-5\" is not hhmmss"}});
}

// A GGA sentence carries no date, so a time of day that jumps back here is taken as the next day:
// 10 + 86400 - 86390 is 20 seconds.
TEST(TrackLocationNmea, GgaAloneKeepsCountingPastMidnight) {
    const std::string nmea =
        Sentence("GPGGA,235950.00,3842.4500,N,00908.1840,W,1,08,1.1,5.0,M,50.0,M,,") + "\n" +
        Sentence("GPGGA,000010.00,3842.4600,N,00908.1840,W,1,08,1.1,5.0,M,50.0,M,,") + "\n";
    const auto track = TrackLocation::ParseNmea(nmea, "night.nmea");
    ASSERT_EQ(track.points.size(), 2u);
    EXPECT_NEAR(track.points[1].seconds, 20.0, 1e-9);
    EXPECT_TRUE(track.problems.empty());
}

// The two legs last 10 and 20 seconds, so a replay that ignored the points' times would give wrong
// positions.
TrackLocation::Track ThreePoints() {
    TrackLocation::Track track;
    track.file = "three";
    track.points = {{0, 38.0, -9.0, 1}, {10, 38.1, -9.2, 2}, {30, 38.3, -9.2, 3}};
    return track;
}

void ExpectReading(const LocationReading& reading, double latitude, double longitude) {
    EXPECT_NEAR(reading.latitude, latitude, 1e-5);
    EXPECT_NEAR(reading.longitude, longitude, 1e-5);
}

TEST(TrackLocationReplay, WalksAlongTheTrackWithTheClockFromStart) {
    SimulatedClock clock;
    clock.Advance(1000);  // the walk begins when the service starts, not at the clock's zero
    TrackLocation location(clock, ThreePoints());
    EXPECT_TRUE(location.IsEnabledByUser());
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);
    ExpectReading(location.LastReading(), 38.0, -9.0);

    clock.Advance(50);
    // The 50 seconds that passed while the service was stopped do not count, so the walk is still
    // at its first point.
    location.Start();
    EXPECT_EQ(location.Status(), LocationStatus::Running);
    ExpectReading(location.LastReading(), 38.0, -9.0);

    // The advances add up to 5, 10, 25, 30 and 630 seconds since Start. At 25 the second leg is
    // (25 - 10) / 20 = 0.75 done, so the latitude is 38.1 + 0.75 * 0.2 = 38.25.
    const struct {
        double advance;
        double latitude;
        double longitude;
    } steps[] = {
        {5, 38.05, -9.1},   // halfway to the second point
        {5, 38.1, -9.2},    // on it
        {15, 38.25, -9.2},  // three quarters to the last
        {5, 38.3, -9.2},    // the end
        {600, 38.3, -9.2},  // and stays there
    };
    for (const auto& step : steps) {
        clock.Advance(step.advance);
        SCOPED_TRACE(fmt::format("after {} more seconds", step.advance));
        ExpectReading(location.LastReading(), step.latitude, step.longitude);
    }

    location.Start();  // a second start does not rewind the walk
    ExpectReading(location.LastReading(), 38.3, -9.2);

    // Unlike a second Start, Reset gives up the walk, so the next Start begins again at the first
    // point.
    location.Reset();
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);
    location.Start();
    clock.Advance(5);
    ExpectReading(location.LastReading(), 38.05, -9.1);
}

// Setting the clock back can make the time since Start negative, which must not carry the position
// back beyond the first point.
TEST(TrackLocationReplay, ClockSetBackBeforeStartStaysAtTheFirstPoint) {
    SimulatedClock clock;
    TrackLocation location(clock, ThreePoints());
    clock.Advance(100);
    location.Start();
    clock.Set(LocalDateTime{});
    ExpectReading(location.LastReading(), 38.0, -9.0);
}

TEST(TrackLocationReplay, RefusesATrackWithoutPoints) {
    SimulatedClock clock;
    TrackLocation::Track empty;
    empty.file = "nothing.gpx";
    EXPECT_THROW(TrackLocation(clock, empty), PlatformError);
}

TEST(TrackLocationFile, UnusableFilesAreClearErrorsNamingTheFile) {
    test::TempDir dir;
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is used. Binary mode keeps the bytes as written.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return dir.File(name);
    };
    std::filesystem::create_directory(dir.File("folder.gpx"));
    // A byte order mark followed by blanks counts as empty. The folder has a track's extension, so
    // the name alone cannot tell it apart. When lines were skipped, the error gives their number
    // and quotes the first problem.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.File("missing.gpx"), "cannot open the track file"},
        {write("empty.nmea", ""), "the track file is empty"},
        {write("blank.gpx", "\xEF\xBB\xBF  \n\t\n"), "the track file is empty"},
        {dir.File("folder.gpx"), "is a folder"},
        {write("junk.nmea", "hello\nworld\n"),
         "no track point with a position and a time (2 skipped; the first: " +
             dir.File("junk.nmea") + ":1: line skipped: not an NMEA sentence)"},
        {write("notrack.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>"),
         "no track point with a position and a time"},
    };
    SimulatedClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The message is checked as well as the type, so the exception is caught here; reaching
        // ADD_FAILURE means that the constructor accepted an unusable file.
        try {
            TrackLocation location(clock, c.path);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_THAT(e.what(), StartsWith(c.path + ": "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(TrackLocationFile, SampleWalksGoFromTheSquareToTheCastleAndAgree) {
    const std::string root = std::string(WF_SOURCE_DIR) + "/content/Tracks/";
    const auto gpx = TrackLocation::ReadFile(root + "lisbon-walk.gpx");
    const auto nmea = TrackLocation::ReadFile(root + "lisbon-walk.nmea");
    EXPECT_TRUE(gpx.problems.empty()) << ::testing::PrintToString(gpx.problems);
    EXPECT_TRUE(nmea.problems.empty()) << ::testing::PrintToString(nmea.problems);

    ASSERT_EQ(gpx.points.size(), nmea.points.size());
    for (size_t i = 0; i < gpx.points.size(); ++i) {
        EXPECT_NEAR(gpx.points[i].seconds, nmea.points[i].seconds, 1e-9) << i;
        // With four decimals of a minute, as in the sentences above, one step is 0.0001 / 60 =
        // 1.7e-6 degrees, which stays under the 2e-6 allowed between the two formats.
        EXPECT_NEAR(gpx.points[i].latitude, nmea.points[i].latitude, 2e-6) << i;
        EXPECT_NEAR(gpx.points[i].longitude, nmea.points[i].longitude, 2e-6) << i;
    }
    EXPECT_NEAR(gpx.points.front().latitude, 38.7075, 2e-4);
    EXPECT_NEAR(gpx.points.front().longitude, -9.1364, 2e-4);
    EXPECT_NEAR(gpx.points.back().latitude, 38.7139, 2e-4);
    EXPECT_NEAR(gpx.points.back().longitude, -9.1335, 2e-4);
    EXPECT_GT(gpx.points.back().seconds, 3 * 60.0);
    EXPECT_LT(gpx.points.back().seconds, 20 * 60.0);
}

}  // namespace
}  // namespace wf
