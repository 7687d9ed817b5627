#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/Sequence.h"

namespace wf {

class Log;

// Identifies one started sequence; the generation catches a stale id after its slot
// has been reused (add one so that 0 is never a live generation).
struct SequenceId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const SequenceId&) const = default;
};

// Keeps the waiting sequences of every component. Timed waits sit in a queue ordered
// by their due time, so a frame costs what is due, not what waits.
class SequenceScheduler {
  public:
    explicit SequenceScheduler(Log& log) : log_(log) {}
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs the sequence at once up to its first wait. `owner` names it in error lines.
    // Returns an id that stays valid (but stale) after the sequence ended.
    SequenceId Start(Sequence sequence, double now, std::string owner);

    // Ends a sequence; a stale id is ignored. A sequence may stop itself.
    void Stop(SequenceId id);
    bool IsRunning(SequenceId id) const;

    // Tells the scheduler that frame `frame` (counted from 1) begins. A sequence that waits
    // for the next frame while frame F runs (also before its resume phase) then resumes in
    // frame F + 1, not later in F.
    void BeginFrame(uint64_t frame) { frame_ = frame; }

    // Resumes every sequence that waited for this frame or whose time has come; returns
    // how many it resumed.
    size_t ResumeDue(double now);

    // Whether a sequence waits for the next frame (a host then keeps stepping).
    bool WaitsForFrame() const { return !nextFrame_.empty(); }
    // The time at which the earliest timed wait comes due; infinity when none waits. Waits
    // of sequences that were stopped are dropped first, so they wake no host.
    double NextDueTime();

    size_t WaitingCount() const { return live_; }
    void StopAll();

    // Whether the scheduler could have handed out this id: its slot exists and its
    // generation is not one the slot has yet to reach. A stale id is known; a made-up one
    // is not.
    bool Knows(SequenceId id) const {
        return id.slot < slots_.size() && id.generation != 0 &&
               id.generation <= slots_[id.slot].generation;
    }
    // Checks the slot table against its counts and free list, and every id the queues hold;
    // adds a line per fault to `faults`, up to `limit` lines in all (Engine::ValidateTree).
    void Validate(std::vector<std::string>& faults, size_t limit) const;

  private:
    struct Slot {
        Sequence::Handle handle;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        std::string owner;
    };
    struct Due {
        double time;
        uint64_t order;
        SequenceId id;
        bool operator>(const Due& o) const {
            return time != o.time ? time > o.time : order > o.order;
        }
    };

    // Resumes one sequence and files it under its next wait, or ends it.
    void Resume(SequenceId id, double now);
    void Finish(uint32_t slot);
    void Schedule(SequenceId id, double now);
    // The entry check of what takes a time from outside: the queue orders by it.
    static void RequireTime(double now);

    Log& log_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> timed_;
    struct FrameWaiter {
        SequenceId id;
        uint64_t frame;  // the frame in which it began to wait
    };
    std::vector<FrameWaiter> nextFrame_;
    uint64_t frame_ = 0;  // 0 until the engine reports frames
    uint64_t order_ = 0;
    size_t live_ = 0;
};

}  // namespace wf
