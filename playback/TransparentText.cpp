/*
 * Sets a label's opacity to 0.3 or back to full 1.0.
 */
#include "playback/TransparentText.h"

namespace wf {

void TransparentText::TransparencyOn() {
    transObject->SetOpacity(kTransparentOpacity);
}

void TransparentText::TransparencyOff() {
    transObject->SetOpacity(1.0f);
}

}  // namespace wf
