#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/Clock.h"
#include "sun/SunPosition.h"

namespace {

using wf::LocalDateTime;
using wf::SunPosition;

// The solar position over a year of minutes at Lisbon, so that every call sees a new
// instant and nothing can be folded away.
void BM_CalculateSunPosition(benchmark::State& state) {
    LocalDateTime when;
    wf::ParseIsoDateTime("2020-06-21T06:00:00+01:00", when);
    for (auto _ : state) {
        when.utc += std::chrono::minutes(1);
        const SunPosition::Position p = SunPosition::CalculateSunPosition(when, 38.7, -9.1);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculateSunPosition);

// Baseline: the bare loop of the same steps from the Julian centuries on, for the same
// instants and place: the time advances by a minute directly (no date arithmetic) and the
// sidereal angle is kept in 0..2pi by the loop's own running value (no angle folding).
void BM_SunStepsBareLoop(benchmark::State& state) {
    constexpr double kDeg2Rad = SunPosition::Deg2Rad;
    constexpr double kMinuteInCenturies = 1.0 / (1440.0 * 36525.0);
    constexpr double kMinuteOfHourAngle = 0.25 * 1.0027379092558308 * kDeg2Rad;
    double t = 7476.75 / 36525.0;  // 2020-06-21 06:00 UTC
    double sidereal = 0.1;         // radians, at Lisbon then, roughly
    for (auto _ : state) {
        t += kMinuteInCenturies;
        sidereal += kMinuteOfHourAngle;
        if (sidereal > 6.283185307179586) {
            sidereal -= 6.283185307179586;
        }
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(sidereal);
        // Opaque, as the latitude argument is to the real function.
        double phi = 38.7 * kDeg2Rad;
        benchmark::DoNotOptimize(phi);
        const double l = (t * 36000.77 + 280.466) * kDeg2Rad;
        const double g = (t * 35999.05 + 357.529) * kDeg2Rad;
        const double sinG = std::sin(g);
        const double cosG = std::cos(g);
        const double c = ((t * -0.005 + 1.915) * sinG + 2.0 * sinG * cosG * 0.02) * kDeg2Rad;
        const double lambda = l + c;
        const double eps = (t * -0.013 + 23.439) * kDeg2Rad;
        const double sinLambda = std::sin(lambda);
        const double cosLambda = std::cos(lambda);
        const double alpha = std::atan2(std::cos(eps) * sinLambda, cosLambda);
        const double sinDelta = std::sin(eps) * sinLambda;
        const double cosDelta = std::sqrt(1.0 - sinDelta * sinDelta);
        double ha = sidereal - alpha;
        if (ha > 3.141592653589793) {
            ha -= 6.283185307179586;
        }
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        const double sinH = std::sin(ha);
        const double cosH = std::cos(ha);
        const double a = std::asin(sinPhi * sinDelta + cosPhi * cosDelta * cosH);
        const double az = std::atan(-sinH / (sinDelta / cosDelta * cosPhi - sinPhi * cosH));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(az);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunStepsBareLoop);

}  // namespace
