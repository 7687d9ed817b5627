#include "backends/SimulatedClock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace wf {

SimulatedClock::SimulatedClock() {
    // 2021-03-05 10:00 UTC: a fixed, ordinary day so that runs repeat exactly.
    ParseIsoDateTime("2021-03-05T10:00:00Z", start_);
}

void SimulatedClock::Advance(double seconds) {
    // The engine refuses steps that are not finite; a clock driven by hand must not be
    // broken by one either.
    if (std::isfinite(seconds)) {
        elapsed_ += seconds;
    }
}

LocalDateTime SimulatedClock::Now() const {
    LocalDateTime now = start_;
    // Bounded to about 290,000 years each way, so the microsecond count cannot overflow.
    const double micros = std::clamp(std::round(elapsed_ * 1e6), -9e18, 9e18);
    now.utc += std::chrono::microseconds(static_cast<int64_t>(micros));
    return now;
}

LocalDateTime SystemClock::Now() const {
    using namespace std::chrono;
    LocalDateTime now;
    now.utc = time_point_cast<microseconds>(system_clock::now());
    const std::time_t t = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    now.offset = minutes(local.tm_gmtoff / 60);
    return now;
}

}  // namespace wf
