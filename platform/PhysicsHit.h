#pragma once

#include <glm/glm.hpp>

namespace wf {

class Collider;
class SceneObject;

// Where a ray met a collider: the scene point, the surface normal there and the
// distance from the ray's origin.
struct PhysicsHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};

}  // namespace wf
