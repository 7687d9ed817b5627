#include "platform/MeshCollider.h"

#include <cmath>
#include <limits>

namespace wf {

namespace {
// The ray parameter where it enters the box, or nothing when it misses it.
bool RayHitsBox(const PhysicsRay& r, const MeshBounds& b, float maxT) {
    float t0 = 0.0f;
    float t1 = maxT;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = r.origin[axis];
        const float d = r.direction[axis];
        if (std::abs(d) < 1e-12f) {
            if (o < b.min[axis] || o > b.max[axis]) {
                return false;
            }
            continue;
        }
        float ta = (b.min[axis] - o) / d;
        float tb = (b.max[axis] - o) / d;
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<PhysicsHit> MeshCollider::Raycast(const PhysicsRay& ray, float maxDistance) const {
    if (!mesh_ || mesh_->TriangleCount() == 0) {
        return std::nullopt;
    }
    const PhysicsRay local = ToLocal(ray);
    const MeshBounds& bounds = mesh_->Bounds();
    // Flat meshes have a zero-thickness box; widen it a little so the slab test holds.
    MeshBounds padded = bounds;
    padded.min -= glm::vec3(1e-4f);
    padded.max += glm::vec3(1e-4f);
    // Local t equals scene t because the local direction is not renormalised; a
    // scaled object keeps maxDistance exact this way.
    if (bounds.empty || !RayHitsBox(local, padded, maxDistance)) {
        return std::nullopt;
    }
    const auto& v = mesh_->Vertices();
    const auto& tri = mesh_->Triangles();
    const auto n = static_cast<int64_t>(v.size());
    float bestT = std::numeric_limits<float>::infinity();
    glm::vec3 bestNormal(0.0f, 1.0f, 0.0f);
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const int ia = tri[i];
        const int ib = tri[i + 1];
        const int ic = tri[i + 2];
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) {
            continue;  // a broken index from outside: skip the triangle, never read past
        }
        // Möller–Trumbore, two-sided.
        const glm::vec3 e1 = v[ib] - v[ia];
        const glm::vec3 e2 = v[ic] - v[ia];
        const glm::vec3 p = glm::cross(local.direction, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const float inv = 1.0f / det;
        const glm::vec3 s = local.origin - v[ia];
        const float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) {
            continue;
        }
        const glm::vec3 q = glm::cross(s, e1);
        const float w = glm::dot(local.direction, q) * inv;
        if (w < 0.0f || u + w > 1.0f) {
            continue;
        }
        const float t = glm::dot(e2, q) * inv;
        if (t >= 0.0f && t < bestT) {
            bestT = t;
            bestNormal = glm::cross(e1, e2);
        }
    }
    if (!std::isfinite(bestT)) {
        return std::nullopt;
    }
    // Face the normal toward the ray's origin.
    if (glm::dot(bestNormal, local.direction) > 0.0f) {
        bestNormal = -bestNormal;
    }
    return ToSceneHit(ray, maxDistance, local.PointAt(bestT), bestNormal);
}

}  // namespace wf
