#include "scenes/SceneParts.h"

namespace wf {

void AddSunlight(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
