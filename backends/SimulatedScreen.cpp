#include "backends/SimulatedScreen.h"

namespace wf {

void SimulatedScreen::SetSleepTimeout(int seconds) {
    timeout_ = seconds;
    ++changes_;
}

void SimulatedScreen::PassIdle(double seconds) {
    if (seconds > 0.0) {
        idleSeconds_ += seconds;
    }
}

bool SimulatedScreen::IsOn() const {
    if (timeout_ == kNeverSleep) {
        return true;
    }
    // Any other negative or zero time-out is not a device setting; treat it as "sleep at once".
    return timeout_ > 0 && idleSeconds_ < static_cast<double>(timeout_);
}

}  // namespace wf
