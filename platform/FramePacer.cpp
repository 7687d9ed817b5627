/*
 * Turns what the engine needs after a frame into a due time, and the gap since that frame into a
 * step. StepAt reads last_ and running_ as the previous frame left them, so it must be asked
 * before AfterFrame overwrites both.
 */
#include "platform/FramePacer.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace wf {

void FramePacer::AfterFrame(Engine& engine, double now) {
    AfterFrame(engine.NextFrameDue(), now);
}

void FramePacer::AfterFrame(const FrameDue& due, double now) {
    last_ = now;
    woken_ = false;
    running_ = due.running || alwaysRunning_;
    if (running_) {
        dueAt_ = now + pace_;
        return;
    }
    const double sleep = std::min(std::max(due.seconds, 0.0), longestSleep_);
    // NaN passes through max and min unchanged; the frame is then due at once.
    dueAt_ = std::isnan(sleep) ? now : now + sleep;
}

double FramePacer::WaitFrom(double now) const {
    if (woken_ || last_ < 0.0) {
        return 0.0;
    }
    return std::max(0.0, dueAt_ - now);
}

double FramePacer::StepAt(double now) const {
    if (last_ < 0.0) {
        return kFirstStep;
    }
    const double since = now - last_;
    // A clock that stood still or went back still moves the frame on a little.
    if (!(since > 0.0)) {
        return 1e-3;
    }
    return std::min(since, running_ ? kLongestRunningStep : kLongestIdleStep);
}

}  // namespace wf
