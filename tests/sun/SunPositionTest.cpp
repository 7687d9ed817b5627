#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Clock.h"
#include "sun/SunPosition.h"

namespace wf {

// Reaches the private steps of the computation.
struct SunPositionProbe {
    static double CorrectAngle(double a) { return SunPosition::CorrectAngle(a); }
    static double D0(const LocalDateTime& when) { return SunPosition::Calculate(when, 0, 0).d0; }
    static double DeclinationDegrees(const LocalDateTime& when, double lat, double lon) {
        return SunPosition::Calculate(when, lat, lon).declination * SunPosition::Rad2Deg;
    }
    static double HourAngleDegrees(const LocalDateTime& when, double lat, double lon) {
        return SunPosition::Calculate(when, lat, lon).hourAngle * SunPosition::Rad2Deg;
    }
};

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The published values are given to three decimals.
constexpr double kThreeDecimals = 0.0005;

LocalDateTime At(const std::string& text) {
    LocalDateTime when;
    EXPECT_TRUE(ParseIsoDateTime(text, when)) << text;
    return when;
}

TEST(SunPositionCorrectAngle, FoldsIntoZeroToTwoPiWithBothEndsIncluded) {
    const struct {
        double in;
        double out;
    } cases[] = {
        {-kTwoPi, kTwoPi},  // a negative exact multiple lands on 2pi, not 0
        {kTwoPi, kTwoPi},   // 2pi itself is left alone
        {2 * kTwoPi, 0.0},
        {-0.5, kTwoPi - 0.5},
        {1.0, 1.0},
        {0.0, 0.0},
        {7.0, 7.0 - kTwoPi},
        {-7.0, 2 * kTwoPi - 7.0},
        {-3 * kTwoPi - 1.0, kTwoPi - 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SunPositionProbe::CorrectAngle(c.in), c.out, 1e-12) << "angle " << c.in;
    }
}

TEST(SunPositionDayCount, CountsFromTheJ2000Epoch) {
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2000-01-01T00:00:00Z")), -0.5);
    // d0 is taken at 0 h UTC of the date, whatever the time of day.
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2000-01-01T23:59:59Z")), -0.5);
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2020-06-21T06:00:00Z")), 7476.5);
    // Leap days and month ends run on by one day.
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2020-02-29T12:00:00Z")), 7363.5);
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2020-03-01T12:00:00Z")), 7364.5);
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("1999-12-31T12:00:00Z")), -1.5);
    // Before 1970 the instant counts back from the clock's epoch; the day is still the
    // calendar day of the time, not the next one.
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("1969-07-20T20:17:00Z")), -11122.5);
    // The date is the UTC one: 01:00 at +02:00 is still the day before in UTC.
    EXPECT_DOUBLE_EQ(SunPositionProbe::D0(At("2020-06-22T01:00:00+02:00")), 7476.5);
}

TEST(SunPositionDayCount, HasNoCenturyRuleOutsideItsSpan) {
    // 2100 is not a leap year, but the count treats 2100-02-29 as a day: from March 2100
    // on it runs one day ahead of the calendar.
    const double feb28 = SunPositionProbe::D0(At("2100-02-28T00:00:00Z"));
    const double mar01 = SunPositionProbe::D0(At("2100-03-01T00:00:00Z"));
    EXPECT_DOUBLE_EQ(mar01 - feb28, 2.0);
}

TEST(SunPosition, MatchesKnownPositions) {
    const struct {
        const char* when;
        double lat;
        double lon;
        double altitude;
        double azimuth;
    } cases[] = {
        {"2000-01-01T12:00:00Z", 0.0, 0.0, 66.953, 178.045},
        {"2020-06-21T06:00:00Z", 38.7, -9.1, 7.448, 65.844},
        {"2020-06-21T12:00:00Z", 38.7, -9.1, 72.693, 149.105},
        // Night: the sun is below the horizon and the negative altitude is kept.
        {"2000-01-01T00:00:00Z", 0.0, 0.0, -66.916, 181.812},
    };
    for (const auto& c : cases) {
        const SunPosition::Position p = SunPosition::CalculateSunPosition(At(c.when), c.lat, c.lon);
        EXPECT_NEAR(p.Altitude, c.altitude, kThreeDecimals) << c.when;
        EXPECT_NEAR(p.Azimuth, c.azimuth, kThreeDecimals) << c.when;
    }
}

TEST(SunPosition, IntermediateAnglesAtTheEpoch) {
    const LocalDateTime noon = At("2000-01-01T12:00:00Z");
    EXPECT_NEAR(SunPositionProbe::DeclinationDegrees(noon, 0, 0), -23.033, kThreeDecimals);
    EXPECT_NEAR(SunPositionProbe::HourAngleDegrees(noon, 0, 0), -0.831, kThreeDecimals);
}

TEST(SunPosition, TheSameInstantInAnyTimeZoneGivesTheSamePosition) {
    const SunPosition::Position utc =
        SunPosition::CalculateSunPosition(At("2020-06-21T06:00:00Z"), 38.7, -9.1);
    for (const char* zoned : {"2020-06-21T07:00:00+01:00", "2020-06-21T01:30:00-04:30",
                              "2020-06-21T15:45:00+09:45", "2020-06-20T20:00:00-10:00"}) {
        const SunPosition::Position p = SunPosition::CalculateSunPosition(At(zoned), 38.7, -9.1);
        EXPECT_EQ(p.Altitude, utc.Altitude) << zoned;
        EXPECT_EQ(p.Azimuth, utc.Azimuth) << zoned;
    }
}

TEST(SunPosition, FractionsOfASecondCount) {
    const SunPosition::Position whole =
        SunPosition::CalculateSunPosition(At("2020-06-21T06:00:00Z"), 38.7, -9.1);
    const SunPosition::Position later =
        SunPosition::CalculateSunPosition(At("2020-06-21T06:00:00.5Z"), 38.7, -9.1);
    EXPECT_GT(later.Altitude, whole.Altitude) << "the sun rises in the morning";
    // The sun moves about 0.004 degrees in half a second.
    EXPECT_LT(later.Altitude - whole.Altitude, 0.01);
}

TEST(SunPosition, AzimuthStaysInItsRangeOverADayAndLatitudes) {
    // Every quadrant of the azimuth's arctangent is met over a day; the bearing must stay
    // within 0..360 and the altitude within -90..90.
    for (const double lat : {-89.0, -45.0, 0.0, 23.4, 38.7, 66.6, 89.0}) {
        for (int minutes = 0; minutes < 24 * 60; minutes += 7) {
            LocalDateTime when = At("2020-06-21T00:00:00Z");
            when.utc += std::chrono::minutes(minutes);
            const SunPosition::Position p = SunPosition::CalculateSunPosition(when, lat, -9.1);
            ASSERT_GE(p.Azimuth, 0.0) << lat << " " << minutes;
            ASSERT_LE(p.Azimuth, 360.0) << lat << " " << minutes;
            ASSERT_GE(p.Altitude, -90.0);
            ASSERT_LE(p.Altitude, 90.0);
        }
    }
}

TEST(SunPosition, BearingFollowsTheSunAcrossTheSky) {
    // Lisbon at midsummer: morning in the east, noon in the south, evening in the west.
    const struct {
        const char* when;
        double minAzimuth;
        double maxAzimuth;
    } cases[] = {
        {"2020-06-21T07:00:00Z", 60.0, 90.0},
        {"2020-06-21T13:00:00Z", 170.0, 200.0},
        {"2020-06-21T19:00:00Z", 270.0, 300.0},
    };
    for (const auto& c : cases) {
        const SunPosition::Position p = SunPosition::CalculateSunPosition(At(c.when), 38.7, -9.1);
        EXPECT_GT(p.Azimuth, c.minAzimuth) << c.when;
        EXPECT_LT(p.Azimuth, c.maxAzimuth) << c.when;
        EXPECT_GT(p.Altitude, 0.0) << c.when;
    }
}

}  // namespace
}  // namespace wf
