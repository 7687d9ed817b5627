#pragma once

#include "platform/Clock.h"

namespace wf {

// Where the sun stands for an observer: the low-precision solar ephemeris in Julian
// centuries from J2000.0 (mean longitude, mean anomaly and equation of centre give the
// ecliptic longitude; right ascension and declination follow; mean sidereal time plus
// the observer's longitude gives the hour angle). No refraction, parallax, nutation or
// aberration. Stateless; safe to call from any thread.
class SunPosition {
  public:
    static constexpr double Deg2Rad = 0.017453292519943295;
    static constexpr double Rad2Deg = 57.29577951308232;

    struct Position {
        // Elevation of the sun's centre above the horizon, degrees; negative at night.
        double Altitude = 0.0;
        // Bearing of the sun, degrees clockwise from true north, 0 to 360.
        double Azimuth = 0.0;
    };

    SunPosition() = delete;

    // `dateTime` in any time zone (it is taken to UTC first); latitude and longitude in
    // degrees, north and east positive. Inputs are used as they are, unchecked.
    static Position CalculateSunPosition(const LocalDateTime& dateTime, double latitude,
                                         double longitude);

  private:
    // Tests check the intermediate values of the computation through this probe.
    friend struct SunPositionProbe;

    struct Steps {
        double d0 = 0.0;  // days from 2000-01-01 12:00 UTC to 0 h UTC of the date
        double sinDeclination = 0.0;
        double hourAngle = 0.0;  // radians, -pi..pi
        Position position;
    };
    static Steps Calculate(const LocalDateTime& dateTime, double latitude, double longitude);

    // Folds an angle in radians into 0..2pi, both ends included.
    static double CorrectAngle(double angleInRadians);
};

}  // namespace wf
