/*
 * Turns the object each frame, scaled by frame time: speed 3 over 0.5 seconds gives 1.5 degrees.
 */
#include "playback/RotateBar.h"

#include "platform/Engine.h"

namespace wf {

void RotateBar::OnUpdate() {
    Owner().RotateLocal(glm::vec3(0.0f, 0.0f, speed * GetEngine().GetTime().deltaTime));
}

}  // namespace wf
