#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XRPose.h"
#include "ar/XRSurface.h"

namespace wf {

// Turns what a browser's AR session reports in one frame into the AR interface's terms.
//
// Three frames of reference:
//   WebXR    the session's reference space as the browser gives it: right-handed, y up,
//            a viewer looking along its -z, metres.
//   device   the same space in our handedness (left-handed, y up, z forward): z negated.
//   scene    device space relative to the tracking origin, scaled by the scene units per
//            metre and placed at the camera set-up pose (XRScenePlacement, which the
//            simulated engine's recordings go through as well).
// Mirroring z turns a WebXR viewer's -z into our +z, so a converted pose is directly a
// camera pose of ours, with no extra turn.
class XRFrameMapping {
  public:
    // --- WebXR into device space ----------------------------------------------------
    static glm::vec3 PointFromWebXR(const glm::vec3& p) { return {p.x, p.y, -p.z}; }
    // A rotation seen in a mirror: the axis mirrored and the angle reversed.
    static glm::quat RotationFromWebXR(const glm::quat& q) { return {q.w, -q.x, -q.y, q.z}; }
    static XRPose PoseFromWebXR(const glm::vec3& position, const glm::quat& orientation);
    // A view's projection (column-major, for WebXR's view space) for our view space, in
    // which the camera looks along +z: the same clip coordinates for the same point.
    static glm::mat4 ProjectionFromWebXR(const glm::mat4& projection);
    // The vertical field of view of a projection, degrees (a symmetric frustum's
    // equivalent for an off-centre one); 0 when the matrix is not a perspective one.
    static float VerticalFieldOfView(const glm::mat4& projection);
    // A tracked picture's rotation: WebXR gives the picture's space with y along its
    // normal (out of the picture), x to its right and z toward its bottom edge; ours looks
    // into the picture along +z with y toward its top, as a picture facing a camera has
    // the identity rotation.
    static glm::quat ImageRotationFromWebXR(const glm::quat& orientation);

    // --- Surfaces -------------------------------------------------------------------
    // A surface's mesh in device space, metres.
    struct SurfaceGeometry {
        XRSurface::Type type = XRSurface::Type::UNSPECIFIED;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // turns the ground's up onto the normal
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        float area = 0.0f;  // square metres

        bool operator==(const SurfaceGeometry&) const = default;
    };

    // The most points a plane's outline may have; browsers report a few dozen.
    static constexpr size_t kMaxPolygonPoints = 1024;

    // Ear clipping of a simple polygon (either turning, no repeated closing point): index
    // triples into `polygon`, each turning as the polygon does; no triangle is flat.
    // Fewer than three points, a polygon without area or a non-finite point give none.
    static std::vector<int> Triangulate(const std::vector<glm::vec2>& polygon);
    // Signed area of a polygon in the (x, z) plane: positive when it turns from +x
    // toward +z.
    static float SignedArea(const std::vector<glm::vec2>& polygon);
    // A detected plane: `devicePose` is the plane's space in device terms (its y is the
    // normal) and `polygon` its outline as WebXR gives it, (x, z) in the plane's space.
    // Vertices are the outline, started so that the first three span the plane; triangles
    // face along the normal; texture coordinates are the outline's own (x, z) in metres.
    // `type` UNSPECIFIED is decided from the normal. Nothing when the outline has no area
    // or more than kMaxPolygonPoints points, or a number is not finite.
    static std::optional<SurfaceGeometry> PlaneGeometry(const XRPose& devicePose,
                                                        const std::vector<glm::vec2>& polygon,
                                                        XRSurface::Type type);
    // A horizontal rectangle at height y from `min` to `max` in (x, z), facing up: the
    // surface made from hit tests when the browser reports no planes.
    static SurfaceGeometry Rectangle(const glm::vec2& min, const glm::vec2& max, float y);
    // The shortest turn that brings the up axis onto `normal` (identity for a zero one).
    static glm::quat RotationOntoNormal(const glm::vec3& normal);
    // Whether a normal is a floor's or ceiling's (within 25 degrees of vertical).
    static bool IsHorizontalNormal(const glm::vec3& normal);
    // Distance along a ray (unit direction) to the nearest triangle of a mesh within
    // `maxDistance`, either side facing; nothing when it meets none.
    static std::optional<float> RayHitDistance(const glm::vec3& origin, const glm::vec3& direction,
                                               const std::vector<glm::vec3>& vertices,
                                               const std::vector<int>& triangles,
                                               float maxDistance);
};

}  // namespace wf
