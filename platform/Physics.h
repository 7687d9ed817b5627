#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/Layers.h"
#include "platform/PhysicsHit.h"
#include "platform/PhysicsRay.h"

namespace wf {

class Engine;

// Ray queries against the colliders of the loaded scene objects: only switched-on
// colliders of shown objects on the mask's layers take part; the nearest hit wins.
class Physics {
  public:
    static std::optional<PhysicsHit> Raycast(const Engine& engine, const PhysicsRay& ray,
                                             float maxDistance,
                                             LayerMask mask = Layers::kDefaultRayLayers);
    // A ray from the main camera through a screen point; throws a PlatformError when the
    // scene has no main camera.
    static std::optional<PhysicsHit> RaycastFromMainCamera(
        const Engine& engine, const glm::vec2& screenPoint, float maxDistance,
        LayerMask mask = Layers::kDefaultRayLayers);
};

}  // namespace wf
