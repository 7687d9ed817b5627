#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace wf {

// A position and rotation in scene coordinates.
struct XRPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Whether a quaternion from the AR engine can be used as a rotation: finite and not
// zero (normalising a zero quaternion gives not-a-number).
inline bool IsUsableRotation(const glm::quat& q) {
    const float len = glm::length(q);
    return std::isfinite(len) && len > 1e-6f;
}

}  // namespace wf
