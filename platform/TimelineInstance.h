#pragma once

#include <memory>

#include "platform/TimelineBehaviour.h"

namespace wf {

// A clip's instance in a timeline graph: its behaviour, how many inputs it takes, and the
// clip's local time, which the player sets before each frame's call.
class TimelineInstance {
  public:
    TimelineInstance(std::unique_ptr<TimelineBehaviour> behaviour, int inputCount)
        : behaviour_(std::move(behaviour)), inputCount_(inputCount) {}

    TimelineBehaviour* Behaviour() const { return behaviour_.get(); }
    template <typename T>
    T* BehaviourAs() const {
        return dynamic_cast<T*>(behaviour_.get());
    }
    int InputCount() const { return inputCount_; }

    // Seconds since the clip's start.
    double LocalTime() const { return localTime_; }
    void SetLocalTime(double seconds) { localTime_ = seconds; }
    double Duration() const { return duration_; }
    void SetDuration(double seconds) { duration_ = seconds; }

  private:
    std::unique_ptr<TimelineBehaviour> behaviour_;
    int inputCount_ = 0;
    double localTime_ = 0.0;
    double duration_ = 0.0;
};

}  // namespace wf
