#pragma once

#include <functional>

namespace wf::host {

// Real time for the few commands that wait on the world outside the simulated phone (a
// gpsd fix): a steady count of seconds and a sleep. The system's steady clock by default;
// a test gives functions that step a counter of its own, so that nothing really sleeps.
struct WallClock {
    std::function<double()> now;
    std::function<void(double seconds)> sleep;

    static WallClock System();
};

}  // namespace wf::host
