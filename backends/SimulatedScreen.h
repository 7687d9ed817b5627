#pragma once

#include "platform/ScreenService.h"

namespace wf {

// A screen that sleeps after its time-out of idle time. The host (a test or run script)
// passes idle time and reports user activity; the engine does not drive it, because the
// screen sleeps in real time whatever the game's time scale.
class SimulatedScreen : public ScreenService {
  public:
    // A phone's usual time-out until something changes it.
    static constexpr int kDefaultTimeout = 30;

    int SleepTimeout() const override { return timeout_; }
    void SetSleepTimeout(int seconds) override;

    // Time without user activity; a touch wakes the screen and starts the count afresh.
    void PassIdle(double seconds);
    void UserActivity() { idleSeconds_ = 0.0; }
    double IdleSeconds() const { return idleSeconds_; }
    bool IsOn() const;
    int TimeoutChanges() const { return changes_; }

  private:
    int timeout_ = kDefaultTimeout;
    double idleSeconds_ = 0.0;
    int changes_ = 0;
};

}  // namespace wf
