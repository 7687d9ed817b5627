/*
 * Finds the nearest hit by asking the active colliders on the masked layers in turn, passing each
 * the best distance so far as its limit. The camera variant turns a screen point into a ray and
 * runs the same search.
 */
#include "platform/Physics.h"

#include <cmath>

#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Engine.h"

namespace wf {

std::optional<PhysicsHit> Physics::Raycast(const Engine& engine, const PhysicsRay& ray,
                                           float maxDistance, LayerMask mask) {
    // The negated comparison also refuses a NaN distance, while infinity passes. A NaN or infinite
    // component in either vector makes the dot product non-finite.
    if (!(maxDistance >= 0.0f) || !std::isfinite(glm::dot(ray.direction, ray.origin))) {
        return std::nullopt;
    }
    PhysicsRay unit = ray;
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f)) {
        return std::nullopt;
    }
    // At unit length the ray parameter is a distance, comparable with maxDistance: (0, 0, 2)
    // becomes (0, 0, 1).
    unit.direction /= len;
    std::optional<PhysicsHit> best;
    for (Collider* collider : engine.FindAll<Collider>()) {
        if (!collider->IsActive() || (Layers::MaskOf(collider->Owner().Layer()) & mask) == 0) {
            continue;
        }
        const float limit = best ? best->distance : maxDistance;
        if (auto hit = collider->Raycast(unit, limit);
            hit && (!best || hit->distance < best->distance)) {
            best = hit;
        }
    }
    return best;
}

std::optional<PhysicsHit> Physics::RaycastFromMainCamera(const Engine& engine,
                                                         const glm::vec2& screenPoint,
                                                         float maxDistance, LayerMask mask) {
    const Camera& camera = Camera::RequireMain(engine);
    return Raycast(engine, camera.ScreenPointToRay(screenPoint), maxDistance, mask);
}

}  // namespace wf
