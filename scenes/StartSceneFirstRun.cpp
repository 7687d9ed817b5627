#include "scenes/SceneParts.h"

namespace wf {

void AddFirstRun(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
