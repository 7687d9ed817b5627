#pragma once

#include <limits>

#include "platform/FrameDue.h"

namespace wf {

class Engine;

// The loop of a host that lets the device rest while its engine has nothing to do. After
// each frame the host tells the pacer what the engine needs next; the pacer says how long
// the host may wait before the next frame (0: now, at the display's pace; infinity: until
// an event), and how much real time that frame covers. Input, a device event or a resize
// wakes it. Times are the host's real clock in seconds; the pacer reads no clock itself,
// so a test steps it.
class FramePacer {
  public:
    // The longest step of a running loop: a frame the display held back (a page in the
    // background gets none) is no jump in game time.
    static constexpr double kLongestRunningStep = 0.1;
    // The longest step after a sleep; a longer sleep comes due in several frames.
    static constexpr double kLongestIdleStep = 600.0;
    // The step of the first frame, which has no frame before it.
    static constexpr double kFirstStep = 1.0 / 60.0;

    // After a frame (and the host's own work after it) that ran at time `now`.
    void AfterFrame(Engine& engine, double now);
    // The same with what the engine needs given, as the tests give it.
    void AfterFrame(const FrameDue& due, double now);
    // Something from outside came (input, a device event, a resize, the page shown again):
    // the next frame is due at once.
    void Wake() { woken_ = true; }
    // Forgets when the last frame ran, for a host that brought game time up to date by
    // itself (a page shown again): the next frame is due at once and is a first one.
    void Restart() {
        last_ = -1.0;
        running_ = true;
    }
    // The host's own reason to keep the loop running (the desktop's scripted frames).
    void SetAlwaysRunning(bool always) { alwaysRunning_ = always; }
    // A cap on any sleep, for a host that must look at a device which sends no event (a
    // position read from gpsd); infinity (the default): none.
    void SetLongestSleep(double seconds) { longestSleep_ = seconds; }
    // The shortest time between running frames, for a host whose display does not pace
    // them (a frame that draws nothing is not held back by a swap); 0 (the default): none.
    void SetPace(double seconds) { pace_ = seconds; }

    // How long the host may wait from `now` before running the next frame.
    double WaitFrom(double now) const;
    // Whether the next frame is due at `now`.
    bool Due(double now) const { return WaitFrom(now) <= 0.0; }
    // Whether the last frame left the loop running (frames at the display's pace).
    bool Running() const { return running_; }
    // The real seconds that the frame run at `now` covers: the time since the last frame,
    // up to kLongestRunningStep after a running frame, or the whole sleep (up to
    // kLongestIdleStep) after an idle one, so that game time keeps up with the clock and
    // what waited comes due on time.
    double StepAt(double now) const;

  private:
    double last_ = -1.0;  // when the last frame ran; below 0 before the first
    bool running_ = true;
    bool woken_ = false;
    bool alwaysRunning_ = false;
    double dueAt_ = 0.0;
    double longestSleep_ = std::numeric_limits<double>::infinity();
    double pace_ = 0.0;
};

}  // namespace wf
