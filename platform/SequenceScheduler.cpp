#include "platform/SequenceScheduler.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/Check.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {
// Fixed frame steps add up with rounding error; a wait that is due within this
// margin counts as due, so 30 frames of 1/30 s end a 1 s wait.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

SequenceScheduler::~SequenceScheduler() {
    StopAll();
}

SequenceId SequenceScheduler::Start(Sequence sequence, double now, std::string owner) {
    RequireTime(now);
    Sequence::Handle handle = sequence.Release();
    if (!handle) {
        return {};
    }
    uint32_t slot = 0;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        WF_ASSERT(!slots_[slot].live, "a free sequence slot is still live");
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.handle = handle;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    s.owner = std::move(owner);
    ++live_;
    const SequenceId id{slot, s.generation};
    Resume(id, now);
    return id;
}

bool SequenceScheduler::IsRunning(SequenceId id) const {
    return id.slot < slots_.size() && slots_[id.slot].live &&
           slots_[id.slot].generation == id.generation && !slots_[id.slot].stopRequested;
}

void SequenceScheduler::Stop(SequenceId id) {
    if (!IsRunning(id)) {
        return;
    }
    Slot& s = slots_[id.slot];
    if (s.running) {
        // It is stopping itself: its frame is destroyed once it suspends.
        s.stopRequested = true;
        return;
    }
    Finish(id.slot);
}

void SequenceScheduler::Finish(uint32_t slot) {
    WF_ASSERT(slot < slots_.size(), "sequence slot " + std::to_string(slot) + " does not exist");
    Slot& s = slots_[slot];
    if (!s.live) {
        return;
    }
    Sequence::Handle handle = s.handle;
    s.handle = {};
    s.live = false;
    s.stopRequested = false;
    ++s.generation;
    if (s.generation == 0) {
        s.generation = 1;
    }
    s.owner.clear();
    WF_ASSERT(live_ > 0, "more sequences finished than started");
    --live_;
    freeSlots_.push_back(slot);
    // Destroying the frame runs the destructors of the sequence's locals last, after
    // the slot is consistent again, in case one of them stops another sequence.
    handle.destroy();
}

void SequenceScheduler::Resume(SequenceId id, double now) {
    WF_ASSERT(IsRunning(id), "sequence " + std::to_string(id.slot) + "." +
                                 std::to_string(id.generation) + " is resumed, but is not running");
    Slot* s = &slots_[id.slot];
    s->running = true;
    s->handle.resume();
    s = &slots_[id.slot];  // resuming may have grown the slot table
    s->running = false;
    auto& promise = s->handle.promise();
    if (s->handle.done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                log_.Error(e.what());
            } catch (...) {
                log_.Error("Unknown failure in a sequence of " + s->owner);
            }
        }
        Finish(id.slot);
        return;
    }
    if (s->stopRequested) {
        Finish(id.slot);
        return;
    }
    Schedule(id, now);
}

void SequenceScheduler::Schedule(SequenceId id, double now) {
    const auto& promise = slots_[id.slot].handle.promise();
    const double wait = promise.waitSeconds;
    // A wait that is not a finite number would sort wrongly in the queue (NaN first and
    // never due: every timed sequence froze); one within the due margin would come due
    // again in this same pass, without end. Both wait one frame.
    if (promise.waitsFrame || !std::isfinite(wait) || wait <= kDueEpsilon) {
        nextFrame_.push_back({id, frame_});
    } else {
        timed_.push(Due{now + wait, order_++, id});
    }
}

void SequenceScheduler::RequireTime(double now) {
    if (!std::isfinite(now)) {
        throw PlatformError("Sequences were asked to run at a time that is not a number (" +
                            std::to_string(now) + ")");
    }
}

size_t SequenceScheduler::ResumeDue(double now) {
    RequireTime(now);
    size_t resumed = 0;
    // Sequences that wait during this pass go to the next frame's list, not this one.
    std::vector<FrameWaiter> frameWaiters;
    frameWaiters.swap(nextFrame_);
    for (const FrameWaiter& waiter : frameWaiters) {
        if (frame_ != 0 && waiter.frame == frame_) {
            nextFrame_.push_back(waiter);  // began to wait in this very frame
        } else if (IsRunning(waiter.id)) {
            Resume(waiter.id, now);
            ++resumed;
        }
    }
    while (!timed_.empty() && timed_.top().time <= now + kDueEpsilon) {
        const SequenceId id = timed_.top().id;
        timed_.pop();
        if (IsRunning(id)) {
            Resume(id, now);
            ++resumed;
        }
    }
    return resumed;
}

double SequenceScheduler::NextDueTime() {
    while (!timed_.empty() && !IsRunning(timed_.top().id)) {
        timed_.pop();
    }
    // Less the margin ResumeDue counts as due, so that a host woken at this time finds it due.
    return timed_.empty() ? std::numeric_limits<double>::infinity()
                          : timed_.top().time - kDueEpsilon;
}

void SequenceScheduler::Validate(std::vector<std::string>& faults, size_t limit) const {
    const auto fault = [&](std::string line) {
        if (faults.size() < limit) {
            faults.push_back("sequences: " + std::move(line));
        }
    };
    size_t live = 0;
    for (const Slot& slot : slots_) {
        live += slot.live ? 1 : 0;
        if (slot.generation == 0) {
            fault("a slot has generation 0, which no id may have");
        }
        if (slot.live != static_cast<bool>(slot.handle)) {
            fault("a slot's live flag and its coroutine disagree");
        }
    }
    if (live != live_) {
        fault(std::to_string(live) + " slots are live, but " + std::to_string(live_) +
              " are counted");
    }
    std::vector<bool> free(slots_.size(), false);
    for (const uint32_t slot : freeSlots_) {
        if (slot >= slots_.size() || slots_[slot].live || free[slot]) {
            fault("free slot " + std::to_string(slot) + " is out of range, live or listed twice");
        } else {
            free[slot] = true;
        }
    }
    if (freeSlots_.size() + live_ != slots_.size()) {
        fault("free and live slots do not add up to the table");
    }
    for (const FrameWaiter& waiter : nextFrame_) {
        if (!Knows(waiter.id)) {
            fault("a sequence waiting for the next frame has an id that was never handed out");
        }
    }
}

void SequenceScheduler::StopAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && !slots_[i].running) {
            Finish(i);
        }
    }
    nextFrame_.clear();
    timed_ = {};
}

}  // namespace wf
