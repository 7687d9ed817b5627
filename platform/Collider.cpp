/*
 * Carries ray tests between scene space and an object's local space, so that a shape can be
 * intersected untransformed and its hit reported in scene units.
 */
#include "platform/Collider.h"

#include <cmath>

#include "platform/SceneObject.h"

namespace wf {

PhysicsRay Collider::ToLocal(const PhysicsRay& ray) const {
    const glm::mat4 inv = Owner().WorldToLocalMatrix();
    PhysicsRay local;
    local.origin = glm::vec3(inv * glm::vec4(ray.origin, 1.0f));
    // With w at 0 the translation does not touch the direction.
    local.direction = glm::vec3(inv * glm::vec4(ray.direction, 0.0f));
    return local;
}

std::optional<PhysicsHit> Collider::ToSceneHit(const PhysicsRay& ray, float maxDistance,
                                               const glm::vec3& localPoint,
                                               const glm::vec3& localNormal) const {
    const glm::mat4 world = Owner().WorldMatrix();
    PhysicsHit hit;
    hit.point = glm::vec3(world * glm::vec4(localPoint, 1.0f));
    // This is a length only if the ray's direction has unit length.
    hit.distance = glm::dot(hit.point - ray.origin, ray.direction);
    // Negated so that a NaN distance is refused too.
    if (!(hit.distance >= 0.0f) || hit.distance > maxDistance) {
        return std::nullopt;
    }
    // Normals transform with the inverse transpose, so that scaled shapes keep them square.
    const glm::vec3 n = glm::mat3(glm::transpose(glm::inverse(world))) * localNormal;
    const float len = glm::length(n);
    // A scale of zero can leave no usable normal, and up stands in for it.
    hit.normal = len > 0.0f && std::isfinite(len) ? n / len : glm::vec3(0, 1, 0);
    hit.collider = const_cast<Collider*>(this);
    hit.object = &Owner();
    return hit;
}

}  // namespace wf
