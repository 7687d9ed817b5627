/*
 * Converts points, directions, rotations and poses between tracked metres and scene units, in both
 * directions. A point going to the scene first has the tracking origin removed, if one is set,
 * then is scaled, and last is turned and moved by the set-up pose; the way back undoes these steps
 * in reverse. The pose, camera, surface and mesh methods all build on the point, direction and
 * rotation conversions. Nothing converted is cached, so a new set-up or origin affects later calls
 * only, and meshes filled earlier keep their old placement.
 */
#include "backends/XRScenePlacement.h"

#include <cmath>
#include <utility>

#include "platform/Mesh.h"

namespace wf {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

void XRScenePlacement::SetUp(const glm::vec3& position, const glm::quat& rotation, float scale) {
    position_ = Finite(position) ? position : glm::vec3(0.0f);
    rotation_ = IsUsableRotation(rotation) && Finite(rotation) ? glm::normalize(rotation)
                                                               : glm::quat(1, 0, 0, 0);
    // Keeping the scale above zero lets PointFromScene divide by it.
    scale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

void XRScenePlacement::SetTrackingOrigin(const XRPose& trackedPose) {
    if (!Finite(trackedPose.position) || !IsUsableRotation(trackedPose.rotation) ||
        !Finite(trackedPose.rotation)) {
        return;
    }
    const glm::quat r = glm::normalize(trackedPose.rotation);
    glm::vec3 heading = r * glm::vec3(0, 0, 1);
    // Looking straight down, the top of the phone points the way its user faces.
    if (glm::length(glm::vec2(heading.x, heading.z)) < 1e-3f) {
        heading = r * glm::vec3(0, 1, 0);
    }
    // The yaw is measured from +z toward +x: a heading of (1, 0, 0) gives atan2(1, 0), 90 degrees,
    // and the stored inverse turns that heading back onto +z.
    const float yaw = glm::length(glm::vec2(heading.x, heading.z)) < 1e-3f
                          ? 0.0f
                          : std::atan2(heading.x, heading.z);
    hasOrigin_ = true;
    originPos_ = trackedPose.position;
    originInverse_ = glm::inverse(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

void XRScenePlacement::ResetTrackingOrigin() {
    hasOrigin_ = false;
    originPos_ = glm::vec3(0.0f);
    originInverse_ = glm::quat(1, 0, 0, 0);
}

glm::vec3 XRScenePlacement::PointToScene(const glm::vec3& tracked) const {
    // With the origin at (1, 0, 0) heading along +x, scale 10 and an unturned set-up at (0, 0, 5),
    // the tracked point (3, 0, 0) becomes (2, 0, 0), then (0, 0, 2), and ends at (0, 0, 25).
    const glm::vec3 local = hasOrigin_ ? originInverse_ * (tracked - originPos_) : tracked;
    return position_ + rotation_ * (local * scale_);
}

glm::vec3 XRScenePlacement::DirectionToScene(const glm::vec3& tracked) const {
    // Neither offset nor scale applies to a direction, so a unit normal stays unit length.
    return rotation_ * (hasOrigin_ ? originInverse_ * tracked : tracked);
}

glm::quat XRScenePlacement::RotationToScene(const glm::quat& tracked) const {
    // Quaternion products act right to left: the tracked rotation first, then the heading's
    // undoing, then the set-up turn. Normalizing removes rounding drift and any non-unit length of
    // the input.
    return glm::normalize(hasOrigin_ ? rotation_ * originInverse_ * tracked : rotation_ * tracked);
}

XRPose XRScenePlacement::PoseToScene(const XRPose& tracked) const {
    return {PointToScene(tracked.position), RotationToScene(tracked.rotation)};
}

glm::vec3 XRScenePlacement::PointFromScene(const glm::vec3& scene) const {
    const glm::vec3 local = glm::inverse(rotation_) * (scene - position_) / scale_;
    return hasOrigin_ ? originPos_ + glm::inverse(originInverse_) * local : local;
}

glm::quat XRScenePlacement::RotationFromScene(const glm::quat& scene) const {
    const glm::quat local = glm::inverse(rotation_) * scene;
    return glm::normalize(hasOrigin_ ? glm::inverse(originInverse_) * local : local);
}

XRPose XRScenePlacement::PoseFromScene(const XRPose& scene) const {
    return {PointFromScene(scene.position), RotationFromScene(scene.rotation)};
}

XRPose XRScenePlacement::CameraPose(const std::optional<XRPose>& trackedCamera) const {
    return trackedCamera ? PoseToScene(*trackedCamera) : SetUpPose();
}

XRSurface XRScenePlacement::SurfaceToScene(int64_t id, XRSurface::Type type,
                                           const glm::quat& trackedRotation,
                                           MeshPtr sceneMesh) const {
    XRSurface s;
    s.id = id;
    s.type = type;
    s.rotation = RotationToScene(trackedRotation);
    s.mesh = std::move(sceneMesh);
    return s;
}

void XRScenePlacement::MeshToScene(Mesh& mesh, const std::vector<glm::vec3>& vertices,
                                   const std::vector<glm::vec3>& normals,
                                   const std::vector<glm::vec2>& uvs,
                                   const std::vector<int>& triangles) const {
    std::vector<glm::vec3> placed;
    placed.reserve(vertices.size());
    for (const auto& v : vertices) {
        placed.push_back(PointToScene(v));
    }
    std::vector<glm::vec3> turned;
    turned.reserve(normals.size());
    for (const auto& n : normals) {
        // The scale is uniform and positive, so turning alone keeps normals perpendicular to the
        // placed surface.
        turned.push_back(DirectionToScene(n));
    }
    mesh.Clear();
    mesh.SetVertices(std::move(placed));
    mesh.SetNormals(std::move(turned));
    mesh.SetUVs(uvs);
    mesh.SetTriangles(triangles);
}

}  // namespace wf
