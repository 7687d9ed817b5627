#pragma once

#include <glm/glm.hpp>

namespace wf {

// The scene's ambient light: what lights every surface regardless of the lights.
struct LightingSettings {
    float ambientIntensity = 1.0f;
    glm::vec4 ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace wf
