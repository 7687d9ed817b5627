#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace wf {

// A light of the scene. Its direction is its object's rotation (it shines along the
// object's forward axis).
class Light : public Component {
  public:
    enum class Type { Directional, Point, Spot };

    Type type = Type::Directional;
    float intensity = 1.0f;
    // Kelvin; the renderer tints the light with it on top of colour.
    float colorTemperature = 6500.0f;
    glm::vec4 color{1.0f};
};

}  // namespace wf
