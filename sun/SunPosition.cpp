#include "sun/SunPosition.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace wf {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

using std::chrono::days;
using std::chrono::sys_days;

// The span in which the day count below, which has no century leap-year rule, agrees
// with the calendar; there it is simply the days since 2000-01-01 12:00 UTC.
constexpr sys_days kExactFrom = std::chrono::year{1900} / std::chrono::March / 1;
constexpr sys_days kExactTo = std::chrono::year{2100} / std::chrono::February / 28;
constexpr sys_days kNoonEpochDay = std::chrono::year{2000} / std::chrono::January / 1;

// Days from 2000-01-01 12:00 UTC to 0 h UTC of the date, counted from the calendar date
// without the century rule, so dates outside the exact span keep their whole-day offset.
double CalendarDayCount(sys_days day) {
    const std::chrono::year_month_day ymd{day};
    const int year = static_cast<int>(ymd.year());
    const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int dayOfMonth = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int k = static_cast<int>(std::trunc((month + 9.0) / 12.0));
    const int p = static_cast<int>(std::trunc(static_cast<double>(year + k) * 1.75));
    const int q = static_cast<int>(std::trunc(month * 275.0 / 9.0));
    const int64_t n = int64_t{367} * year + dayOfMonth + q - p;
    return static_cast<double>(n) - 730531.5;
}

// What is left of a non-negative angle after whole turns: 0 up to, not including, 2pi.
// Whole turns are taken off by a multiplication rather than fmod, which is several times
// slower; the result differs from fmod's exact remainder by a rounding of the angle.
double TurnRemainder(double a) {
    // Angles this large (no date comes near them) go to fmod, so the quotient cannot
    // overflow.
    if (!(a < 0x1p50)) {
        return std::fmod(a, kTwoPi);
    }
    double r = a - kTwoPi * static_cast<double>(static_cast<int64_t>(a / kTwoPi));
    // The quotient may have rounded to the neighbouring whole turn.
    if (r < 0.0) {
        r += kTwoPi;
    } else if (r >= kTwoPi) {
        r -= kTwoPi;
    }
    return r;
}
}  // namespace

SunPosition::Position SunPosition::CalculateSunPosition(const LocalDateTime& dateTime,
                                                        double latitude, double longitude) {
    return Calculate(dateTime, latitude, longitude).position;
}

SunPosition::Steps SunPosition::Calculate(const LocalDateTime& dateTime, double latitude,
                                          double longitude) {
    Steps steps;

    // The instant is held in UTC already; the offset only says how the device shows it.
    const sys_days day = std::chrono::floor<days>(dateTime.utc);
    const double hours = static_cast<double>((dateTime.utc - day).count()) / 3600e6;
    const double d0 = day >= kExactFrom && day <= kExactTo
                          ? static_cast<double>((day - kNoonEpochDay).count()) - 0.5
                          : CalendarDayCount(day);
    steps.d0 = d0;

    const double t0 = d0 / 36525.0;
    // Greenwich mean sidereal time in hours, to degrees, plus the observer's longitude.
    const double siderealDegrees =
        ((t0 * 2400.0513 + 6.6974) + hours * 1.0027379092558308) * 15.0 + longitude;
    const double t = (hours / 24.0 + d0) / 36525.0;

    // The mean longitude, the mean anomaly and the ecliptic longitude only reach sines and
    // cosines, which take any angle, so they are not folded into 0..2pi (folding would
    // only round them once more).
    const double meanLongitude = (t * 36000.77 + 280.466) * Deg2Rad;
    const double meanAnomaly = (t * 35999.05 + 357.529) * Deg2Rad;
    const double sinG = std::sin(meanAnomaly);
    const double cosG = std::cos(meanAnomaly);
    // sin 2g from the pair of g.
    const double centre = ((t * -0.005 + 1.915) * sinG + 2.0 * sinG * cosG * 0.02) * Deg2Rad;
    const double eclipticLongitude = meanLongitude + centre;
    const double obliquity = (t * -0.013 + 23.439) * Deg2Rad;
    const double sinLambda = std::sin(eclipticLongitude);
    const double cosLambda = std::cos(eclipticLongitude);
    const double sinEps = std::sin(obliquity);
    const double cosEps = std::cos(obliquity);

    const double rightAscension = std::atan2(cosEps * sinLambda, cosLambda);
    // The declination is only needed through its sine, cosine and tangent, which follow
    // from its sine (its cosine is never negative, the declination being within +-90).
    const double sinDelta = sinEps * sinLambda;
    const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);

    double hourAngle = CorrectAngle(siderealDegrees * Deg2Rad) - rightAscension;
    if (hourAngle > kPi) {
        hourAngle -= kTwoPi;
    }
    steps.sinDeclination = sinDelta;
    steps.hourAngle = hourAngle;

    const double phi = latitude * Deg2Rad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sinH = std::sin(hourAngle);
    const double cosH = std::cos(hourAngle);
    const double altitude = std::asin(sinPhi * sinDelta + cosPhi * cosDelta * cosH);

    const double numerator = -sinH;
    const double denominator = sinDelta / cosDelta * cosPhi - sinPhi * cosH;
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
        return kTwoPi - TurnRemainder(std::abs(angleInRadians));
    }
    if (angleInRadians > kTwoPi) {
        return TurnRemainder(angleInRadians);
    }
    return angleInRadians;
}

}  // namespace wf
