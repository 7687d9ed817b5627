/*
 * Polls the source's status against a wall-clock deadline, looking on each pass at the status
 * first, then the stop request, then the time.
 */
#include "desktop/FixWait.h"

#include <algorithm>

namespace wf::host {

FixWait WaitForFirstFix(LocationService& source, double limitSeconds, const WallClock& wall,
                        const std::function<bool()>& stopRequested) {
    if (source.Status() == LocationStatus::Stopped) {
        source.Start();
    }
    const double deadline = wall.now() + limitSeconds;
    for (;;) {
        // Looked at before the deadline, so a source already running yields its reading even with
        // a limit of zero.
        switch (source.Status()) {
            case LocationStatus::Running:
                return {FixWait::End::Fix, source.LastReading()};
            case LocationStatus::Failed:
                return {FixWait::End::Failed, {}};
            case LocationStatus::Stopped:
            case LocationStatus::Initializing:
                break;
        }
        if (stopRequested && stopRequested()) {
            return {FixWait::End::Stopped, {}};
        }
        const double left = deadline - wall.now();
        if (left <= 0) {
            return {FixWait::End::TimedOut, {}};
        }
        // The last sleep is cut to what remains: with 0.005 s left it sleeps 0.005, not 0.02.
        wall.sleep(std::min(left, FixWait::kPollSeconds));
    }
}

}  // namespace wf::host
