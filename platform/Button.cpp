/*
 * Turns an accepted press into one onPress invocation, handing it the engine's log.
 */
#include "platform/Button.h"

#include "platform/Engine.h"

namespace wf {

bool Button::Press() {
    if (!IsActive() || !interactable) {
        return false;
    }
    onPress.Invoke(GetEngine().GetLog());
    return true;
}

}  // namespace wf
