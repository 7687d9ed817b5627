/*
 * Starts a sequence that waits out the delay, then shows the object once.
 */
#include "playback/AutoActivate.h"

namespace wf {

void AutoActivate::OnStart() {
    StartSequence(ActivateLater());
}

Sequence AutoActivate::ActivateLater() {
    co_await WaitSeconds(timeToActivate);
    activateObject->Show();
}

}  // namespace wf
