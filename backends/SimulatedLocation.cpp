/*
 * Works out the status from the clock whenever it is asked, so nothing has to tick it.
 */
#include "backends/SimulatedLocation.h"

namespace wf {

void SimulatedLocation::Start() {
    ++starts_;
    // Repeated starts are counted but do not restart the delay.
    if (!startedAt_) {
        startedAt_ = clock_.Now();
    }
}

LocationStatus SimulatedLocation::Status() const {
    if (!startedAt_) {
        return LocationStatus::Stopped;
    }
    const auto elapsed = clock_.Now().utc - startedAt_->utc;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return seconds + 1e-6 >= startupDelaySeconds ? outcome : LocationStatus::Initializing;
}

void SimulatedLocation::Reset() {
    startedAt_.reset();
    starts_ = 0;
}

}  // namespace wf
