#pragma once

namespace wf {

// The screen's sleep time-out: how long the screen stays on without user activity.
// The setting belongs to the device, so it outlives the scene that changed it.
class ScreenService {
  public:
    // The time-out value that keeps the screen on for good.
    static constexpr int kNeverSleep = -1;

    virtual ~ScreenService() = default;
    // Seconds without activity before the screen sleeps, or kNeverSleep.
    virtual int SleepTimeout() const = 0;
    virtual void SetSleepTimeout(int seconds) = 0;
};

}  // namespace wf
