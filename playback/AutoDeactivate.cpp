/*
 * Starts a sequence that waits out the delay, then hides the object once.
 */
#include "playback/AutoDeactivate.h"

namespace wf {

void AutoDeactivate::OnStart() {
    StartSequence(DeactivateLater());
}

Sequence AutoDeactivate::DeactivateLater() {
    co_await WaitSeconds(timeToDeactivate);
    deactivateObject->Hide();
}

}  // namespace wf
