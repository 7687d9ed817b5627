/*
 * Checks the maths that carries WebXR data into our left-handed frame, where z is mirrored: poses,
 * projections, plane outlines, rays and tracked pictures. Expected values come from elsewhere than
 * the mapping: glm's own projections, our Euler angles or geometry worked out by hand. The outline
 * tests build on one another: cutting into triangles is checked first in the plane's own two
 * coordinates, then whole surfaces are made from a pose and an outline. ExpectFacesAlong holds the
 * rules for a finished surface and serves the floor, the wall and the rectangle that rays are cast
 * at.
 */
#include "backends/XRFrameMapping.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/Rotation.h"
#include "tests/backends/PoseExpect.h"

namespace wf::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A rotation in WebXR's right-handed frame, by the usual right-hand rule.
glm::quat WebXRTurn(float degrees, const glm::vec3& axis) {
    // glm::angleAxis expects a unit axis, so any other length is evened out here; a zero axis
    // would give NaN.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

TEST(XRFrameMappingTest, AViewerTurnedInWebXRLooksTheSameWayInOurFrame) {
    // A WebXR viewer looks along its -z; ours along +z. Each turn must point our camera
    // where the real phone points, as our own Euler angles describe it.
    struct Case {
        const char* name;
        glm::quat webxr;
        glm::vec3 ourEuler;  // pitch, yaw, roll in degrees
    };
    // Mirroring z reverses turns about x and y but keeps those about z: 45 degrees about y becomes
    // a yaw of -45, while a roll of -20 stays -20.
    const Case cases[] = {
        {"straight ahead", glm::quat(1, 0, 0, 0), {0, 0, 0}},
        {"turned right", WebXRTurn(-90, {0, 1, 0}), {0, 90, 0}},
        {"turned left", WebXRTurn(45, {0, 1, 0}), {0, -45, 0}},
        {"looking down", WebXRTurn(-30, {1, 0, 0}), {30, 0, 0}},
        {"rolled, its top toward the right", WebXRTurn(-20, {0, 0, 1}), {0, 0, -20}},
        {"down and right", WebXRTurn(-60, {0, 1, 0}) * WebXRTurn(-25, {1, 0, 0}), {25, 60, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat ours = XRFrameMapping::RotationFromWebXR(c.webxr);
        ExpectSameRotation(ours, EulerToQuat(c.ourEuler));
        // The phone's forward, up and right, seen in WebXR and mirrored, are ours.
        ExpectNear(Forward(ours), XRFrameMapping::PointFromWebXR(c.webxr * glm::vec3(0, 0, -1)));
        ExpectNear(Up(ours), XRFrameMapping::PointFromWebXR(c.webxr * glm::vec3(0, 1, 0)));
        ExpectNear(Right(ours), XRFrameMapping::PointFromWebXR(c.webxr * glm::vec3(1, 0, 0)));
    }
    ExpectNear(XRFrameMapping::PointFromWebXR({1, 2, 3}), {1, 2, -3});
    // Any turned point: converting then turning is turning then converting.
    const glm::quat q = glm::normalize(glm::quat(0.3f, -0.5f, 0.7f, 0.2f));
    const glm::vec3 p(0.4f, -1.1f, 2.5f);
    // No component of q or p is zero, so a wrong sign in any of them shows here, which turns about
    // a single axis could hide.
    ExpectNear(XRFrameMapping::RotationFromWebXR(q) * XRFrameMapping::PointFromWebXR(p),
               XRFrameMapping::PointFromWebXR(q * p));
}

TEST(XRFrameMappingTest, AViewsProjectionProjectsOurViewSpaceAsWebXRsAndGivesItsFieldOfView) {
    const glm::mat4 webxr = glm::perspectiveRH_NO(glm::radians(50.0f), 0.5f, 0.1f, 1000.0f);
    const glm::mat4 ours = XRFrameMapping::ProjectionFromWebXR(webxr);
    const glm::vec3 p(0.3f, -0.4f, 2.0f);  // in front of our camera
    const glm::vec4 a = ours * glm::vec4(p, 1.0f);
    // The same point is 2 ahead in both spaces: z is 2 in ours and -2 in WebXR's, and both must
    // reach the same clip position.
    const glm::vec4 b = webxr * glm::vec4(XRFrameMapping::PointFromWebXR(p), 1.0f);
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
    // Here w is the depth ahead of the camera, 2; a negative w would put the visible scene behind
    // it.
    EXPECT_GT(a.w, 0.0f);
    // It is the projection our own cameras make for the same field of view.
    const glm::mat4 lh = glm::perspectiveLH_NO(glm::radians(50.0f), 0.5f, 0.1f, 1000.0f);
    // glm indexes the column first. The two projections differ only in column 2, which multiplies
    // z and so has its signs reversed.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(ours[c][r], lh[c][r], 1e-5f) << c << "," << r;
        }
    }

    EXPECT_NEAR(XRFrameMapping::VerticalFieldOfView(webxr), 50.0f, 1e-3f);
    // The angle must not depend on which way the view looks, so the mirrored matrix gives the same
    // 50 degrees.
    EXPECT_NEAR(XRFrameMapping::VerticalFieldOfView(ours), 50.0f, 1e-3f);
    // Off centre: 40 degrees above the axis and 10 below make 50.
    const float up = std::tan(glm::radians(40.0f)) * 0.1f;
    // The frustum takes its extents at the near plane, hence the factor 0.1. A formula that
    // assumes a centred view would halve the total slope, 0.839 + 0.176, and read about 53.8
    // degrees, so the two edges have to be measured separately.
    const float down = std::tan(glm::radians(10.0f)) * 0.1f;
    const glm::mat4 offCentre = glm::frustumRH_NO(-0.05f, 0.05f, -down, up, 0.1f, 100.0f);
    EXPECT_NEAR(XRFrameMapping::VerticalFieldOfView(offCentre), 50.0f, 1e-3f);
    // The identity has no perspective, as w stays 1 at any depth, so there is no angle to report
    // and the answer is exactly 0.
    EXPECT_EQ(XRFrameMapping::VerticalFieldOfView(glm::mat4(1.0f)), 0.0f);
}

// Twice the signed area of a triangle in the (x, z) plane.
float TriangleCross(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    // The sign tells the turning direction: (0, 0), (1, 0), (0, 1) gives 1, and swapping the last
    // two gives -1.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Even-odd test: counts the edges crossed on the way from p toward +x, an odd count meaning
// inside. j trails i and starts at the last point, so the closing edge is included. An empty
// polygon never enters the loop and gives false.
bool InsidePolygon(const glm::vec2& p, const std::vector<glm::vec2>& polygon) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[j];
        // Comparing with > on both ends counts a corner level with p once for the two edges
        // passing through it, and skips level edges, so the division never meets a.y == b.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

TEST(XRFrameMappingTest, OutlinesAreCutIntoTrianglesThatCoverThemExactly) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> polygon;
        // An outline of n points gives n - 2 triangles: 4 for the L's 6 points, 10 for the comb's
        // 12. A point along an edge counts too, so 5 points give 3.
        size_t triangles;
    };
    const Case cases[] = {
        {"square, one way", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
        {"square, the other way", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2},
        {"L shape (one reflex corner)", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4},
        {"comb (three reflex corners)",
         {{0, 0},
          {5, 0},
          {5, 2},
          {4, 2},
          {4, 1},
          {3, 1},
          {3, 2},
          {2, 2},
          {2, 1},
          {1, 1},
          {1, 2},
          {0, 2}},
         10},
        {"a point along an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 3},
        {"a browser's octagon",
         {{1, 0},
          {0.7f, 0.7f},
          {0, 1},
          {-0.7f, 0.7f},
          {-1, 0},
          {-0.7f, -0.7f},
          {0, -1},
          {0.7f, -0.7f}},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = XRFrameMapping::Triangulate(c.polygon);
        // Stops the case on a wrong count, which also keeps the reads at i + 1 and i + 2 below
        // within the list.
        ASSERT_EQ(t.size(), c.triangles * 3);
        const float area = XRFrameMapping::SignedArea(c.polygon);
        double covered = 0.0;
        for (size_t i = 0; i < t.size(); i += 3) {
            const glm::vec2 a = c.polygon[static_cast<size_t>(t[i])];
            const glm::vec2 b = c.polygon[static_cast<size_t>(t[i + 1])];
            const glm::vec2 d = c.polygon[static_cast<size_t>(t[i + 2])];
            const float cross = TriangleCross(a, b, d);
            // Both factors take their sign from the turning direction, so the product is positive
            // for either order of the outline. A triangle without area fails as well.
            EXPECT_GT(cross * area, 0.0f) << "triangle " << i / 3 << " turns the wrong way";
            // Catches a triangle that turns the right way but spans a notch of the L or the comb.
            EXPECT_TRUE(InsidePolygon((a + b + d) / 3.0f, c.polygon))
                << "triangle " << i / 3 << " lies outside the outline";
            covered += std::abs(cross) * 0.5;
        }
        // A gap lowers the sum and an overlap raises it; the L's four triangles must add up to 3.
        EXPECT_NEAR(covered, std::abs(area), 1e-4);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(XRFrameMapping::Triangulate({{0, 0}, {1, 0}}).empty());
    // Three points on one line enclose nothing, so the count alone does not make an outline
    // usable.
    EXPECT_TRUE(XRFrameMapping::Triangulate({{0, 0}, {1, 0}, {2, 0}}).empty());
    EXPECT_TRUE(XRFrameMapping::Triangulate({{0, 0}, {1, 0}, {nan, 1}}).empty());
}

// Checks that a surface faces along the normal, by the winding of its triangles as well as by its
// stored normals. A failed ASSERT leaves only this helper, so the calling test carries on.
void ExpectFacesAlong(const XRFrameMapping::SurfaceGeometry& g, const glm::vec3& normal) {
    ASSERT_GE(g.vertices.size(), 3u);
    const glm::vec3 span = glm::cross(g.vertices[1] - g.vertices[0], g.vertices[2] - g.vertices[0]);
    EXPECT_GT(glm::length(span), 1e-4f) << "the first three vertices do not span the plane";
    for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
        const glm::vec3& a = g.vertices[static_cast<size_t>(g.triangles[i])];
        const glm::vec3& b = g.vertices[static_cast<size_t>(g.triangles[i + 1])];
        const glm::vec3& c = g.vertices[static_cast<size_t>(g.triangles[i + 2])];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), normal), 0.0f) << "triangle " << i / 3;
    }
    ASSERT_EQ(g.normals.size(), g.vertices.size());
    for (const auto& n : g.normals) {
        ExpectNear(n, normal);
    }
    EXPECT_EQ(g.uvs.size(), g.vertices.size());
}

TEST(XRFrameMappingTest, AFloorPlaneBecomesAnUpwardSurfaceAtItsHeight) {
    // A floor 1.3 m down, its space turned 30 degrees about the vertical as browsers do.
    const glm::quat webxrTurn = WebXRTurn(30, {0, 1, 0});
    const XRPose device = XRFrameMapping::PoseFromWebXR({0.2f, -1.3f, -1.0f}, webxrTurn);
    // Outline in the plane's space, starting with two points on one edge.
    const std::vector<glm::vec2> outline = {{0, -1}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const auto g = XRFrameMapping::PlaneGeometry(device, outline, XRSurface::Type::UNSPECIFIED);
    ASSERT_TRUE(g.has_value());
    // The type was passed as UNSPECIFIED, so it has to be worked out from the way the plane faces.
    EXPECT_EQ(g->type, XRSurface::Type::HORIZONTAL_PLANE);
    EXPECT_EQ(g->vertices.size(), 5u);
    for (const auto& v : g->vertices) {
        EXPECT_NEAR(v.y, -1.3f, 1e-5f);
    }
    ExpectFacesAlong(*g, {0, 1, 0});
    // The 30 degree turn is not in the reported rotation; the vertices already carry it, as the
    // search below confirms.
    ExpectSameRotation(g->rotation, glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(g->area, 4.0f, 1e-4f);
    // Every outline point lands where WebXR puts it, mirrored.
    for (const auto& p : outline) {
        const glm::vec3 webxr = glm::vec3(0.2f, -1.3f, -1.0f) + webxrTurn * glm::vec3(p.x, 0, p.y);
        const glm::vec3 expected = XRFrameMapping::PointFromWebXR(webxr);
        bool found = false;
        // The order of the vertices is left open, so each outline point is looked for among them
        // all.
        for (const auto& v : g->vertices) {
            found = found || glm::length(v - expected) < 1e-4f;
        }
        EXPECT_TRUE(found) << "outline point (" << p.x << ", " << p.y << ") is missing";
    }
}

TEST(XRFrameMappingTest, AWallAheadFacesTheCameraWithTheSimulatedWallsRotation) {
    // A wall 3 m ahead: WebXR's plane y (its normal) points back at the viewer (+z there).
    const XRPose device = XRFrameMapping::PoseFromWebXR({0, 0, -3}, WebXRTurn(90, {1, 0, 0}));
    const auto g = XRFrameMapping::PlaneGeometry(device, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
                                                 XRSurface::Type::VERTICAL_PLANE);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->type, XRSurface::Type::VERTICAL_PLANE);
    ExpectNear(g->normal, {0, 0, -1});
    ExpectFacesAlong(*g, {0, 0, -1});
    // A pitch of -90 takes up, (0, 1, 0), to (0, 0, -1): the rotation's up axis is the wall's
    // normal.
    ExpectSameRotation(g->rotation, EulerToQuat({-90, 0, 0}));
    for (const auto& v : g->vertices) {
        EXPECT_NEAR(v.z, 3.0f, 1e-5f);
    }
}

TEST(XRFrameMappingTest, UnusableOutlinesAreRefused) {
    const XRPose floor = XRFrameMapping::PoseFromWebXR({0, -1, 0}, glm::quat(1, 0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto none = XRSurface::Type::UNSPECIFIED;
    EXPECT_FALSE(XRFrameMapping::PlaneGeometry(floor, {{0, 0}, {1, 0}}, none));
    // Four points that only run out and back along one segment, so the area is zero.
    EXPECT_FALSE(XRFrameMapping::PlaneGeometry(floor, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}, none));
    EXPECT_FALSE(XRFrameMapping::PlaneGeometry(floor, {{0, 0}, {1, 0}, {nan, 1}}, none));
    // The outline used with this pose is a good one, so only the position can cause the refusal.
    const XRPose broken = XRFrameMapping::PoseFromWebXR({0, nan, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(XRFrameMapping::PlaneGeometry(broken, {{0, 0}, {1, 0}, {0, 1}}, none));
    std::vector<glm::vec2> huge;
    // Runs to one point past the limit. Dividing by that same count keeps the last point from
    // repeating the first.
    for (size_t i = 0; i <= XRFrameMapping::kMaxPolygonPoints; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) /
                        static_cast<float>(XRFrameMapping::kMaxPolygonPoints + 1);
        huge.emplace_back(std::cos(a), std::sin(a));
    }
    EXPECT_FALSE(XRFrameMapping::PlaneGeometry(floor, huge, none));
    // Exactly the limit is left, which must be accepted: the refusal above was for the count, not
    // the shape.
    huge.pop_back();
    EXPECT_TRUE(XRFrameMapping::PlaneGeometry(floor, huge, none));
}

TEST(XRFrameMappingTest, ARayFindsTheNearestSurfaceInReach) {
    const auto floor = XRFrameMapping::Rectangle({-1, 0}, {1, 3}, -1.2f);
    ExpectFacesAlong(floor, {0, 1, 0});
    // The ray drops as fast as it advances, so it meets the floor at z = 1.2, inside the
    // rectangle's 0 to 3, after 1.2 * sqrt(2), about 1.70. That is beyond the reach of 1 tried
    // below, and a level or rising ray never meets it.
    const glm::vec3 down = glm::normalize(glm::vec3(0, -1, 1));
    const auto hit =
        XRFrameMapping::RayHitDistance({0, 0, 0}, down, floor.vertices, floor.triangles, 30.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(*hit, 1.2f * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(XRFrameMapping::RayHitDistance({0, 0, 0}, {0, 0, 1}, floor.vertices,
                                                floor.triangles, 30.0f));
    EXPECT_FALSE(
        XRFrameMapping::RayHitDistance({0, 0, 0}, down, floor.vertices, floor.triangles, 1.0f));
    EXPECT_FALSE(XRFrameMapping::RayHitDistance({0, 0, 0}, {0, 1, 0}, floor.vertices,
                                                floor.triangles, 30.0f));
}

// Mirroring alone is not enough for pictures: the expected values are the mirrored rotation with a
// pitch of 90 applied first. On the wall ahead the mirrored turn is a pitch of -90, which this
// cancels to the identity.
TEST(XRFrameMappingTest, TrackedPicturesTurnAsTheSimulatedOnesDo) {
    // Face up on the floor, its top away from the viewer: WebXR's identity.
    ExpectSameRotation(XRFrameMapping::ImageRotationFromWebXR(glm::quat(1, 0, 0, 0)),
                       EulerToQuat({90, 0, 0}));
    // Hanging on a wall ahead, facing the viewer, top up: the identity of a picture facing
    // the camera.
    ExpectSameRotation(XRFrameMapping::ImageRotationFromWebXR(WebXRTurn(90, {1, 0, 0})),
                       glm::quat(1, 0, 0, 0));
    // On a wall to the left, facing right.
    ExpectSameRotation(
        XRFrameMapping::ImageRotationFromWebXR(WebXRTurn(90, {0, 1, 0}) * WebXRTurn(90, {1, 0, 0})),
        EulerToQuat({0, -90, 0}));
}

}  // namespace
}  // namespace wf::test
