#pragma once

#include "platform/Component.h"

namespace wf {

// Lets one finger slide its object along the ground: a touch that begins on the object
// takes hold, and from the next frame the object follows the finger over the "Surface"
// layer (within 30 units of the camera) at its own height until the touch ends.
class DragAlongSurface : public Component {
  public:
    bool Holding() const { return holding; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void Move();

    bool holding = false;
};

}  // namespace wf
