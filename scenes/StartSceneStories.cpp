#include "scenes/SceneParts.h"

namespace wf {

void AddStoriesList(Engine& engine, SceneObject& root) {
    (void)engine;
    (void)root;
}

}  // namespace wf
