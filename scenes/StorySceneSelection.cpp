#include "scenes/SceneParts.h"

namespace wf {

void AddStorySelection(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
