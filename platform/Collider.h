#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/PhysicsHit.h"
#include "platform/PhysicsRay.h"

namespace wf {

// A shape that rays can hit, placed by its object's transform. A collider that is
// switched off (SetEnabled(false)) or whose object is hidden is not hit.
class Collider : public Component {
  public:
    // The nearest hit of a scene-space ray within maxDistance, or nothing.
    virtual std::optional<PhysicsHit> Raycast(const PhysicsRay& ray, float maxDistance) const = 0;

  protected:
    Collider() = default;
    // Turns a hit found in the object's local space into a scene-space hit of `ray`.
    std::optional<PhysicsHit> ToSceneHit(const PhysicsRay& ray, float maxDistance,
                                         const glm::vec3& localPoint,
                                         const glm::vec3& localNormal) const;
    // The ray in the object's local coordinates (direction not normalised, so that the
    // local parameter t gives the same point as the scene parameter t).
    PhysicsRay ToLocal(const PhysicsRay& ray) const;
};

}  // namespace wf
