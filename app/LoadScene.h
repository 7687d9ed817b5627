#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// The handler of a control that changes scene: shows the loading screen and loads the
// scene at once.
class LoadScene : public Component {
  public:
    Ref<SceneObject> loadingScene;

    void SceneLoader(int32_t SceneIndex);
};

}  // namespace wf
