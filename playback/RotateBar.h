#pragma once

#include "platform/Component.h"

namespace wf {

// Spins its object about the object's own z axis, `speed` degrees per second of game time
// (a loading indicator). Still on a device set to reduce motion.
class RotateBar : public Component {
  public:
    float speed = 3.0f;

  protected:
    void OnUpdate() override;
};

}  // namespace wf
