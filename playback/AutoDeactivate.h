#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Hides an object `timeToDeactivate` seconds after the component starts.
class AutoDeactivate : public Component {
  public:
    Ref<SceneObject> deactivateObject;
    int32_t timeToDeactivate = 0;

  protected:
    void OnStart() override;

  private:
    Sequence DeactivateLater();
};

}  // namespace wf
