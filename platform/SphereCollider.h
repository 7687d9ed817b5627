#pragma once

#include <glm/glm.hpp>

#include "platform/Collider.h"

namespace wf {

// A sphere collider centred at `center` (local coordinates).
class SphereCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    std::optional<PhysicsHit> Raycast(const PhysicsRay& ray, float maxDistance) const override;
};

}  // namespace wf
