#pragma once

#include <glm/glm.hpp>

#include "platform/Collider.h"

namespace wf {

// A box collider centred at `center` (local coordinates) with edge lengths `size`.
class BoxCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    std::optional<PhysicsHit> Raycast(const PhysicsRay& ray, float maxDistance) const override;
};

}  // namespace wf
