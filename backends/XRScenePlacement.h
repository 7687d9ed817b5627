#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XRPose.h"
#include "ar/XRSurface.h"

namespace wf {

// Where tracking space stands in the scene: what an AR engine tracks in metres, relative
// to its tracking origin (left-handed, y up, z forward), is reported in scene units,
// placed at the pose the scene's camera had at the camera set-up and multiplied by the
// set-up's scale (scene units per metre). Both AR engines report through this, so a
// recording and a browser's session place the same tracked pose at the same scene pose.
//
// An engine that cannot choose its tracking origin (a browser's session starts where
// the phone is) may move it to a tracked pose; until then, and after a reset, tracked
// space is taken as it is.
class XRScenePlacement {
  public:
    // The camera set-up: the tracking origin appears at `position`/`rotation`, and one
    // metre is `scale` scene units. A scale that is not a positive number counts as 1, a
    // position that is not finite as the scene's origin, a rotation that is none (zero or
    // not finite) as no turn.
    void SetUp(const glm::vec3& position, const glm::quat& rotation, float scale);
    // The tracked pose that the set-up pose stands for: its position and its heading (the
    // turn about the vertical only, so that the scene's up stays the real up). A pose that
    // is not finite leaves the origin as it was.
    void SetTrackingOrigin(const XRPose& trackedPose);
    // Tracked space's own origin is the tracking origin again.
    void ResetTrackingOrigin();

    glm::vec3 PointToScene(const glm::vec3& tracked) const;
    glm::vec3 DirectionToScene(const glm::vec3& tracked) const;
    glm::quat RotationToScene(const glm::quat& tracked) const;
    XRPose PoseToScene(const XRPose& tracked) const;
    float LengthToScene(float metres) const { return metres * scale_; }

    // The inverse: a scene pose back in tracked metres.
    glm::vec3 PointFromScene(const glm::vec3& scene) const;
    glm::quat RotationFromScene(const glm::quat& scene) const;
    XRPose PoseFromScene(const XRPose& scene) const;

    // The scene camera's pose: the tracked camera placed, or the set-up pose before the
    // engine has tracked one.
    XRPose CameraPose(const std::optional<XRPose>& trackedCamera) const;
    // Fills `mesh` with a tracked surface's mesh in scene terms: vertices placed, normals
    // turned, texture coordinates and triangles as they are.
    void MeshToScene(Mesh& mesh, const std::vector<glm::vec3>& vertices,
                     const std::vector<glm::vec3>& normals, const std::vector<glm::vec2>& uvs,
                     const std::vector<int>& triangles) const;

    // A known surface as the scene sees it: its rotation placed, its mesh one that
    // MeshToScene filled.
    XRSurface SurfaceToScene(int64_t id, XRSurface::Type type, const glm::quat& trackedRotation,
                             MeshPtr sceneMesh) const;

    float Scale() const { return scale_; }
    XRPose SetUpPose() const { return {position_, rotation_}; }

  private:
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float scale_ = 1.0f;
    // Without a tracking origin tracked space is used untouched, not through an identity
    // turn, so that its numbers come out exactly as they were recorded.
    bool hasOrigin_ = false;
    glm::vec3 originPos_{0.0f};
    glm::quat originInverse_{1.0f, 0.0f, 0.0f, 0.0f};  // undoes the origin's heading
};

}  // namespace wf
