/*
 * Tests a ray against the box in local space by narrowing the stretch t0..t1 of the ray that lies
 * between each pair of opposite faces. If the stretch becomes empty the ray misses; otherwise it
 * enters at t0.
 */
#include "platform/BoxCollider.h"

#include <cmath>
#include <limits>

namespace wf {

std::optional<PhysicsHit> BoxCollider::Raycast(const PhysicsRay& ray, float maxDistance) const {
    const PhysicsRay local = ToLocal(ray);
    const glm::vec3 lo = center - size * 0.5f;
    const glm::vec3 hi = center + size * 0.5f;
    float t0 = 0.0f;
    float t1 = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = local.origin[axis];
        const float d = local.direction[axis];
        // A ray parallel to these faces never crosses them, so it misses unless it starts between
        // them; dividing by d would be meaningless.
        if (std::abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float ta = (lo[axis] - o) / d;
        float tb = (hi[axis] - o) / d;
        float sign = -1.0f;
        if (ta > tb) {
            std::swap(ta, tb);
            sign = 1.0f;
        }
        // For faces at -0.5 and 0.5, a ray from -2 going +1 gives ta 1.5, tb 2.5 and normal -1.
        if (ta > t0) {
            t0 = ta;
            enterAxis = axis;
            enterSign = sign;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return std::nullopt;
        }
    }
    // When the ray starts inside, no axis raises t0 above 0, so the hit is at the origin with this
    // upward normal.
    glm::vec3 normal(0.0f, 1.0f, 0.0f);
    if (enterAxis >= 0) {
        normal = glm::vec3(0.0f);
        normal[enterAxis] = enterSign;
    }
    return ToSceneHit(ray, maxDistance, local.PointAt(t0), normal);
}

}  // namespace wf
