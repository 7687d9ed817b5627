#pragma once

#include <exception>
#include <utility>

#include "platform/Coroutine.h"

namespace wf {

// A timed sequence: a C++20 coroutine owned by a component. It runs at once when the
// component starts it, up to its first wait, and is resumed by the engine's frame loop:
//
//   Sequence CheckIfOpen::Blink() {
//       co_await WaitSeconds(2);   // resumes on the first frame 2 s of game time later
//       co_await NextFrame();      // resumes on the next frame
//   }
//
// A wait of 0 seconds or less resumes at the next frame, and so does one that is not a
// finite number or is too short to tell from no wait (see SequenceScheduler).
class Sequence {
  public:
    struct promise_type {
        // What the sequence waits for after its last suspension.
        bool waitsFrame = true;
        double waitSeconds = 0.0;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle handle) : handle_(handle) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Destroy(); }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// co_await WaitSeconds(s): resume on the first frame whose game time is at least s later.
struct WaitSeconds {
    // A constructor, not an aggregate, so that WaitSeconds(x) builds on compilers without
    // parenthesised aggregate initialisation.
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        // Written so that NaN waits a frame too; the scheduler checks the rest.
        h.promise().waitsFrame = !(seconds > 0.0);
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().waitsFrame = true;
        h.promise().waitSeconds = 0.0;
    }
    void await_resume() const noexcept {}
};

}  // namespace wf
