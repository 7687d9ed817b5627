#include "playback/RotateBar.h"

#include "platform/Engine.h"
#include "platform/MotionPreference.h"

namespace wf {

void RotateBar::OnUpdate() {
    // A phone set to reduce motion keeps the spinner still; the loading text and bar
    // still tell that something goes on.
    if (MotionPreference::Reduced(GetEngine())) {
        return;
    }
    Owner().RotateLocal(glm::vec3(0.0f, 0.0f, speed * GetEngine().GetTime().deltaTime));
}

}  // namespace wf
