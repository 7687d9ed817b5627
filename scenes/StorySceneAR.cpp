#include "scenes/SceneParts.h"

namespace wf {

void AddAugmentedReality(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
