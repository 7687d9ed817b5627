/*
 * Takes real time from the standard library's steady clock and thread sleep.
 */
#include "desktop/WallClock.h"

#include <chrono>
#include <thread>

namespace wf::host {

WallClock WallClock::System() {
    return {[] {
                return std::chrono::duration<double>(
                           std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            },
            [](double seconds) {
                // A wait already over, such as -0.2 s, returns at once.
                if (seconds > 0) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                }
            }};
}

}  // namespace wf::host
