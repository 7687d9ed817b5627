#include "scenes/SceneParts.h"

namespace wf {

void AddPlayback(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
