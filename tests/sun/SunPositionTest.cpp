#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "sun/SunPosition.h"

namespace wf {

// Reaches the private steps of the computation.
struct SunPositionProbe {
    static double CorrectAngle(double a) { return SunPosition::CorrectAngle(a); }
    static double D0(const LocalDateTime& when) { return SunPosition::Calculate(when, 0, 0).d0; }
    static double DeclinationDegrees(const LocalDateTime& when, double lat, double lon) {
        return std::asin(SunPosition::Calculate(when, lat, lon).sinDeclination) *
               SunPosition::Rad2Deg;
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
        // Just short of a whole number of turns: the end of the range, never below 0.
        {std::nextafter(2 * kTwoPi, 0.0), kTwoPi},
        {1000.0, std::fmod(1000.0, kTwoPi)},
        // Far beyond any date's angles.
        {1e20, std::fmod(1e20, kTwoPi)},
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

// The computation step by step as first written: the date split into year, month and day,
// every angle folded with fmod, each sine and cosine on its own. The fast form must agree.
SunPosition::Position StepByStep(const LocalDateTime& when, double latitude, double longitude) {
    using namespace std::chrono;
    constexpr double kPi = 3.141592653589793;
    const auto fold = [](double a) {
        if (a < 0.0) {
            return kTwoPi - std::fmod(std::abs(a), kTwoPi);
        }
        return a > kTwoPi ? std::fmod(a, kTwoPi) : a;
    };
    const double deg2rad = SunPosition::Deg2Rad;
    const sys_days day = floor<days>(when.utc);
    const year_month_day ymd{day};
    const hh_mm_ss<microseconds> tod{when.utc - day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const double h = static_cast<double>(tod.hours().count()) +
                     static_cast<double>(tod.minutes().count()) / 60.0 +
                     (static_cast<double>(tod.seconds().count()) +
                      static_cast<double>(tod.subseconds().count()) / 1e6) /
                         3600.0;
    const int k = static_cast<int>(std::trunc((m + 9.0) / 12.0));
    const int p = static_cast<int>(std::trunc(static_cast<double>(y + k) * 1.75));
    const int q = static_cast<int>(std::trunc(m * 275.0 / 9.0));
    const double d0 = static_cast<double>(int64_t{367} * y + d + q - p) - 730531.5;
    const double t0 = d0 / 36525.0;
    const double s = ((t0 * 2400.0513 + 6.6974) + h * 1.0027379092558308) * 15.0 + longitude;
    const double t = (h / 24.0 + d0) / 36525.0;
    const double l = fold((t * 36000.77 + 280.466) * deg2rad);
    const double g = fold((t * 35999.05 + 357.529) * deg2rad);
    const double c = ((t * -0.005 + 1.915) * std::sin(g) + std::sin(2.0 * g) * 0.02) * deg2rad;
    const double lambda = fold(l + c);
    const double eps = (t * -0.013 + 23.439) * deg2rad;
    const double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    const double delta = std::asin(std::sin(eps) * std::sin(lambda));
    double ha = fold(s * deg2rad) - alpha;
    if (ha > kPi) {
        ha -= kTwoPi;
    }
    const double phi = latitude * deg2rad;
    const double a =
        std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(ha));
    const double n = -std::sin(ha);
    const double den = std::tan(delta) * std::cos(phi) - std::sin(phi) * std::cos(ha);
    double az = std::atan(n / den);
    if (den < 0.0) {
        az += kPi;
    } else if (n < 0.0) {
        az += kTwoPi;
    }
    return {a * SunPosition::Rad2Deg, az * SunPosition::Rad2Deg};
}

TEST(SunPosition, AgreesWithTheStepByStepFormToANanodegree) {
    // Times across the day count's exact span and beyond both ends (whole days off there,
    // alike in both forms), fractions of a second, zones; places at the poles, on the
    // equator and the date line.
    const char* const times[] = {
        "1850-07-01T10:00:00Z",         "1900-02-28T23:59:59Z", "1900-03-01T00:00:00Z",
        "1969-07-20T20:17:40Z",         "1970-01-01T00:00:00Z", "1999-12-31T23:59:59.999999Z",
        "2000-01-01T12:00:00Z",         "2020-06-21T06:00:00Z", "2020-06-21T07:00:00+01:00",
        "2021-03-05T17:45:12.25-03:00", "2024-02-29T12:00:00Z", "2061-12-21T03:30:00+09:30",
        "2100-02-28T23:00:00Z",         "2100-03-01T01:00:00Z", "2250-09-23T18:00:00Z",
    };
    const struct {
        double lat;
        double lon;
    } places[] = {{0, 0},    {38.7, -9.1}, {-33.9, 151.2}, {64.1, -21.9},
                  {89.9, 0}, {-89.9, 45},  {0, 180},       {12.5, -179.99}};
    for (const char* text : times) {
        const LocalDateTime when = At(text);
        for (int minutes = 0; minutes < 24 * 60; minutes += 97) {
            LocalDateTime at = when;
            at.utc += std::chrono::minutes(minutes);
            for (const auto& place : places) {
                const SunPosition::Position fast =
                    SunPosition::CalculateSunPosition(at, place.lat, place.lon);
                const SunPosition::Position slow = StepByStep(at, place.lat, place.lon);
                EXPECT_NEAR(fast.Altitude, slow.Altitude, 1e-9)
                    << text << " +" << minutes << " min at " << place.lat << ", " << place.lon;
                // Bearings are compared round the circle: 0 and 360 are the same.
                const double turn = std::remainder(fast.Azimuth - slow.Azimuth, 360.0);
                EXPECT_NEAR(turn, 0.0, 1e-9)
                    << text << " +" << minutes << " min at " << place.lat << ", " << place.lon;
            }
        }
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
