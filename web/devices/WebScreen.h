#pragma once

#include "platform/ScreenService.h"

namespace wf {

// The screen's sleep through the Screen Wake Lock API. A page cannot read or set the
// phone's own time-out; it can only hold the screen on while it is shown. So kNeverSleep
// holds a wake lock (taken again whenever the page comes back into view, since the browser
// drops it when the page is hidden), and any other time-out lets it go, leaving the phone's
// own setting in charge. Browsers without the API keep their usual sleep; that is logged
// once on the console.
class WebScreen : public ScreenService {
  public:
    // What the phone's time-out is taken to be until the app changes it (the page cannot
    // read the real one).
    static constexpr int kDefaultTimeout = 30;

    WebScreen() = default;
    ~WebScreen() override;
    WebScreen(const WebScreen&) = delete;
    WebScreen& operator=(const WebScreen&) = delete;

    int SleepTimeout() const override { return timeout_; }
    void SetSleepTimeout(int seconds) override;

    // Whether the browser holds the screen on right now.
    bool HoldsWakeLock() const;
    // Whether the screen may be held on now: the host allows it while the story scene
    // shows in view, since a list the traveller reads needs no wake lock and a hidden page
    // holds none. While not allowed, the app's time-out is kept and applied once allowed.
    void SetAllowed(bool allowed);

  private:
    void Apply();

    int timeout_ = kDefaultTimeout;
    bool allowed_ = false;
};

}  // namespace wf
