#pragma once

#include "platform/Clock.h"

namespace wf {

// A clock that a test or script sets and that advances with the engine's frames. The
// time since it was set is summed as the frames give it and rounded to microseconds only
// when read: rounding each frame would lose up to half a microsecond a frame (at 30 fps a
// frame is 33,333.3 µs), and the clock would fall behind game time.
class SimulatedClock : public Clock {
  public:
    SimulatedClock();
    explicit SimulatedClock(LocalDateTime start) : start_(start) {}

    LocalDateTime Now() const override;
    void Advance(double seconds) override;
    void Set(LocalDateTime now) {
        start_ = now;
        elapsed_ = 0.0;
    }

  private:
    LocalDateTime start_;
    double elapsed_ = 0.0;  // seconds since start_
};

// The computer's own clock and time zone.
class SystemClock : public Clock {
  public:
    LocalDateTime Now() const override;
};

}  // namespace wf
