#pragma once

#include <functional>

#include "desktop/WallClock.h"
#include "platform/LocationService.h"

namespace wf::host {

// How a wait for a location source's first fix ended.
struct FixWait {
    enum class End { Fix, Failed, TimedOut, Stopped };

    End end = End::TimedOut;
    LocationReading reading{};  // the fix, when there is one

    // How often the source is looked at: short beside the wait, long beside a poll.
    static constexpr double kPollSeconds = 0.02;
};

// Waits in real time for `source` to report Running (its first fix), starting it first
// when it is stopped, so that the app finds the fix when it next looks. Ends early when
// the source fails or `stopRequested` returns true; gives up after `limitSeconds`. No
// frame runs meanwhile: game time stands still while the world outside catches up.
FixWait WaitForFirstFix(LocationService& source, double limitSeconds, const WallClock& wall,
                        const std::function<bool()>& stopRequested = {});

}  // namespace wf::host
