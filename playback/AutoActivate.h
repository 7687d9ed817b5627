#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Shows an object `timeToActivate` seconds after the component starts.
class AutoActivate : public Component {
  public:
    Ref<SceneObject> activateObject;
    int32_t timeToActivate = 0;

  protected:
    void OnStart() override;

  private:
    Sequence ActivateLater();
};

}  // namespace wf
