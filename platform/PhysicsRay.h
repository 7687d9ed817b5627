#pragma once

#include <glm/glm.hpp>

namespace wf {

// A half-line from an origin along a unit direction.
struct PhysicsRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 PointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace wf
