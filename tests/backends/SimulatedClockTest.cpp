#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "backends/SimulatedClock.h"

namespace wf {
namespace {

double SecondsSince(const LocalDateTime& start, const LocalDateTime& now) {
    return std::chrono::duration<double>(now.utc - start.utc).count();
}

// Frames of 1/30 s are 33,333.3 µs: the clock sums them exactly enough that it reads what
// game time reads, however long it runs (rounding each frame fell 50 µs behind in 5 s).
TEST(SimulatedClock, FollowsTheFramesWithoutDrift) {
    SimulatedClock clock;
    const LocalDateTime start = clock.Now();
    for (int frame = 1; frame <= 30 * 3600; ++frame) {
        clock.Advance(1.0 / 30.0);
        if (frame == 150) {
            EXPECT_EQ(clock.Now().utc - start.utc, std::chrono::seconds(5));
        }
    }
    EXPECT_NEAR(SecondsSince(start, clock.Now()), 3600.0, 1e-6);
    // A step that is not a number is no time at all.
    clock.Advance(std::nan(""));
    EXPECT_NEAR(SecondsSince(start, clock.Now()), 3600.0, 1e-6);
    clock.Set(start);
    EXPECT_EQ(clock.Now().utc, start.utc);
}

}  // namespace
}  // namespace wf
