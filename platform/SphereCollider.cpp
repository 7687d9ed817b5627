/*
 * Solves the ray-sphere quadratic in local space and hands the nearest point not behind the origin
 * to ToSceneHit.
 */
#include "platform/SphereCollider.h"

#include <cmath>

namespace wf {

std::optional<PhysicsHit> SphereCollider::Raycast(const PhysicsRay& ray, float maxDistance) const {
    const PhysicsRay local = ToLocal(ray);
    const glm::vec3 oc = local.origin - center;
    const float a = glm::dot(local.direction, local.direction);
    const float b = glm::dot(oc, local.direction);
    const float c = glm::dot(oc, oc) - radius * radius;
    if (a <= 0.0f) {
        return std::nullopt;
    }
    // b is half the usual linear coefficient, so the factors 4 and 2 drop out: a=1, b=-2, c=3.75
    // gives disc 0.25 and t=1.5.
    const float disc = b * b - a * c;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    const float root = std::sqrt(disc);
    float t = (-b - root) / a;
    if (t < 0.0f) {
        t = (-b + root) / a;  // the origin is inside: the exit point
    }
    if (t < 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 p = local.PointAt(t);
    // p - center points outward even when the ray starts inside.
    return ToSceneHit(ray, maxDistance, p, p - center);
}

}  // namespace wf
