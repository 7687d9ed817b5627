#pragma once

#include "platform/Component.h"
#include "platform/Material.h"

namespace wf {

// Base of the components that draw something; switching one off (SetEnabled(false))
// stops it being drawn.
class Renderer : public Component {
  public:
    MaterialPtr material;

  protected:
    Renderer() = default;
};

}  // namespace wf
