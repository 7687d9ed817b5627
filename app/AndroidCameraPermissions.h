#pragma once

#include "platform/Component.h"

namespace wf {

// Asks for the camera permission the AR view needs, each time it is created while the
// permission is missing. The system shows its own dialog; the answer is not awaited.
class AndroidCameraPermissions : public Component {
  protected:
    void OnCreate() override;
};

}  // namespace wf
