/*
 * Asks the engine's screen service once, at start, never to sleep.
 */
#include "app/NoScreenOff.h"

#include "platform/Engine.h"
#include "platform/ScreenService.h"

namespace wf {

void NoScreenOff::OnStart() {
    GetEngine().Screen().SetSleepTimeout(ScreenService::kNeverSleep);
}

}  // namespace wf
