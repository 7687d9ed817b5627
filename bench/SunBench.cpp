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

// Baseline: the same 21 trigonometric calls that one position takes (sin, cos, tan,
// asin, atan2, atan, in the same pattern), on angles that change every iteration, with
// none of the date arithmetic or angle folding.
void BM_TrigonometryOnly(benchmark::State& state) {
    double x = 0.1;
    for (auto _ : state) {
        x += 1e-4;
        benchmark::DoNotOptimize(x);
        // Opaque, as the latitude argument is to the real function.
        double phi = 38.7 * SunPosition::Deg2Rad;
        benchmark::DoNotOptimize(phi);
        const double g = x * 0.9;
        const double c = std::sin(g) + std::sin(2.0 * g);
        const double lambda = x + c * 0.01;
        const double eps = 0.409 + x * 1e-9;
        const double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
        const double delta = std::asin(std::sin(eps) * std::sin(lambda));
        const double h = x * 3.0 - alpha;
        const double a = std::asin(std::sin(phi) * std::sin(delta) +
                                   std::cos(phi) * std::cos(delta) * std::cos(h));
        const double az = std::atan(
            -std::sin(h) / (std::tan(delta) * std::cos(phi) - std::sin(phi) * std::cos(h)));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(az);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrigonometryOnly);

}  // namespace
