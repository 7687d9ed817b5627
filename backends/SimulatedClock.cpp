#include "backends/SimulatedClock.h"

#include <ctime>

namespace wf {

SimulatedClock::SimulatedClock() {
    // 2021-03-05 10:00 UTC: a fixed, ordinary day so that runs repeat exactly.
    ParseIsoDateTime("2021-03-05T10:00:00Z", now_);
}

void SimulatedClock::Advance(double seconds) {
    now_.utc += std::chrono::microseconds(
        static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5)));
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
