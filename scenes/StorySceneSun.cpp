#include <string>

#include "platform/PlatformError.h"
#include "scenes/SceneParts.h"
#include "sun/SunlightController.h"

namespace wf {

// The story scene's sun: the directional light turns toward the real sun once a minute.
// The AR part gives the same light its Light component, its starting rotation and the
// light estimate; this part only turns it.
void AddSunlight(Engine& engine, SceneObject& root) {
    (void)engine;
    SceneObject* light = root.FindChild("Directional Light");
    if (light == nullptr) {
        throw PlatformError("The story scene has no \"Directional Light\"");
    }
    light->AddComponent<SunlightController>().shadowRefreshSeconds = 60;
}

}  // namespace wf
