#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wf {

// A position and rotation in scene coordinates.
struct XRPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace wf
