#include "sun/SunPosition.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace wf {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
}  // namespace

SunPosition::Position SunPosition::CalculateSunPosition(const LocalDateTime& dateTime,
                                                        double latitude, double longitude) {
    return Calculate(dateTime, latitude, longitude).position;
}

SunPosition::Steps SunPosition::Calculate(const LocalDateTime& dateTime, double latitude,
                                          double longitude) {
    using namespace std::chrono;
    Steps steps;

    // The instant is held in UTC already; the offset only says how the device shows it.
    const sys_days day = floor<days>(dateTime.utc);
    const year_month_day ymd{day};
    const hh_mm_ss<microseconds> timeOfDay{dateTime.utc - day};
    const int year = static_cast<int>(ymd.year());
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int dayOfMonth = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const double hours = static_cast<double>(timeOfDay.hours().count()) +
                         static_cast<double>(timeOfDay.minutes().count()) / 60.0 +
                         (static_cast<double>(timeOfDay.seconds().count()) +
                          static_cast<double>(timeOfDay.subseconds().count()) / 1e6) /
                             3600.0;

    // Day count at 0 h UTC, without the century leap-year rule (exact 1900-03-01 to
    // 2100-02-28).
    const int k = static_cast<int>(std::trunc((month + 9.0) / 12.0));
    const int p = static_cast<int>(std::trunc(static_cast<double>(year + k) * 1.75));
    const int q = static_cast<int>(std::trunc(month * 275.0 / 9.0));
    const int64_t n = int64_t{367} * year + dayOfMonth + q - p;
    const double d0 = static_cast<double>(n) - 730531.5;
    steps.d0 = d0;

    const double t0 = d0 / 36525.0;
    // Greenwich mean sidereal time in hours, to degrees, plus the observer's longitude.
    const double siderealDegrees =
        ((t0 * 2400.0513 + 6.6974) + hours * 1.0027379092558308) * 15.0 + longitude;
    const double t = (hours / 24.0 + d0) / 36525.0;

    const double meanLongitude = CorrectAngle((t * 36000.77 + 280.466) * Deg2Rad);
    const double meanAnomaly = CorrectAngle((t * 35999.05 + 357.529) * Deg2Rad);
    const double centre =
        ((t * -0.005 + 1.915) * std::sin(meanAnomaly) + std::sin(2.0 * meanAnomaly) * 0.02) *
        Deg2Rad;
    const double eclipticLongitude = CorrectAngle(meanLongitude + centre);
    const double obliquity = (t * -0.013 + 23.439) * Deg2Rad;

    const double rightAscension =
        std::atan2(std::cos(obliquity) * std::sin(eclipticLongitude), std::cos(eclipticLongitude));
    const double declination = std::asin(std::sin(obliquity) * std::sin(eclipticLongitude));

    double hourAngle = CorrectAngle(siderealDegrees * Deg2Rad) - rightAscension;
    if (hourAngle > kPi) {
        hourAngle -= kTwoPi;
    }
    steps.declination = declination;
    steps.hourAngle = hourAngle;

    const double phi = latitude * Deg2Rad;
    const double altitude = std::asin(std::sin(phi) * std::sin(declination) +
                                      std::cos(phi) * std::cos(declination) * std::cos(hourAngle));

    const double numerator = -std::sin(hourAngle);
    const double denominator =
        std::tan(declination) * std::cos(phi) - std::sin(phi) * std::cos(hourAngle);
    double azimuth = std::atan(numerator / denominator);
    if (denominator < 0.0) {
        azimuth += kPi;
    } else if (numerator < 0.0) {
        azimuth += kTwoPi;
    }

    steps.position.Altitude = altitude * Rad2Deg;
    steps.position.Azimuth = azimuth * Rad2Deg;
    return steps;
}

double SunPosition::CorrectAngle(double angleInRadians) {
    if (angleInRadians < 0.0) {
        return kTwoPi - std::fmod(std::abs(angleInRadians), kTwoPi);
    }
    if (angleInRadians > kTwoPi) {
        return std::fmod(angleInRadians, kTwoPi);
    }
    return angleInRadians;
}

}  // namespace wf
