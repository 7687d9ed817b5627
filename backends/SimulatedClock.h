#pragma once

#include "platform/Clock.h"

namespace wf {

// A clock that a test or script sets and that advances with the engine's frames.
class SimulatedClock : public Clock {
  public:
    SimulatedClock();
    explicit SimulatedClock(LocalDateTime start) : now_(start) {}

    LocalDateTime Now() const override { return now_; }
    void Advance(double seconds) override;
    void Set(LocalDateTime now) { now_ = now; }

  private:
    LocalDateTime now_;
};

// The computer's own clock and time zone.
class SystemClock : public Clock {
  public:
    LocalDateTime Now() const override;
};

}  // namespace wf
