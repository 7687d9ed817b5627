#include "backends/XRScenePlacement.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "platform/Mesh.h"
#include "platform/Rotation.h"
#include "tests/backends/PoseExpect.h"

namespace wf::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFeet = 3.28084f;

TEST(XRScenePlacementTest, TrackedPosesArePlacedScaledAndTakenBack) {
    struct Case {
        const char* name;
        glm::vec3 setUpPosition;
        glm::quat setUpRotation;
        float scale;
        std::optional<XRPose> trackingOrigin;
        glm::vec3 tracked;
        glm::vec3 scene;  // where `tracked` is reported
        glm::quat trackedRotation;
        glm::quat sceneRotation;
    };
    const glm::quat none(1, 0, 0, 0);
    const Case cases[] = {
        {"as tracked", {0, 0, 0}, none, 1.0f, {}, {1, 2, 3}, {1, 2, 3}, none, none},
        // One metre ahead of the tracking origin is one metre (in feet) ahead of the set-up.
        {"in feet, turned right",
         {2, 1, -3},
         EulerToQuat({0, 90, 0}),
         kFeet,
         {},
         {0, 0, 1},
         {2 + kFeet, 1, -3},
         none,
         EulerToQuat({0, 90, 0})},
        {"a floor below, in feet",
         {2, 1, -3},
         EulerToQuat({0, 90, 0}),
         kFeet,
         {},
         {0, -1.2f, 0},
         {2, 1 - 1.2f * kFeet, -3},
         EulerToQuat({30, 0, 0}),
         EulerToQuat({30, 90, 0})},
        {"set up looking up, twice the size",
         {10, 1, 0},
         EulerToQuat({-90, 0, 0}),
         2.0f,
         {},
         {0, 0, 1},
         {10, 3, 0},
         none,
         EulerToQuat({-90, 0, 0})},
        // The phone walked off, turned 70 degrees right and looks 30 degrees down: that
        // pose becomes the set-up pose, with only its heading taken away.
        {"a tracking origin where the phone is",
         {0, 0, 0},
         none,
         1.0f,
         XRPose{{1.5f, 0.2f, 4.0f}, EulerToQuat({30, 70, 0})},
         {1.5f, 0.2f, 4.0f},
         {0, 0, 0},
         EulerToQuat({30, 70, 0}),
         EulerToQuat({30, 0, 0})},
        // Looking straight down, the top of the phone gives the heading.
        {"a tracking origin looking straight down",
         {0, 0, 0},
         none,
         1.0f,
         XRPose{{0, 0, 0}, EulerToQuat({90, 120, 0})},
         {0, -1, 0},
         {0, -1, 0},
         EulerToQuat({90, 120, 0}),
         EulerToQuat({90, 0, 0})},
        // A phone facing -z: a point a metre before it is two scene units ahead of the
        // set-up, which faces -x.
        {"a tracking origin under a turned, scaled set-up",
         {1, 0, 0},
         EulerToQuat({0, -90, 0}),
         2.0f,
         XRPose{{0, 0, 5}, EulerToQuat({0, 180, 0})},
         {0, 0, 4},
         {-1, 0, 0},
         EulerToQuat({0, 180, 0}),
         EulerToQuat({0, -90, 0})},
        // What is not a place, a rotation or a scale counts as none.
        {"a set-up of no numbers",
         {kNaN, 0, 0},
         glm::quat(0, 0, 0, 0),
         -2.0f,
         {},
         {0, 0, 1},
         {0, 0, 1},
         none,
         none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XRScenePlacement m;
        m.SetUp(c.setUpPosition, c.setUpRotation, c.scale);
        if (c.trackingOrigin) {
            m.SetTrackingOrigin(*c.trackingOrigin);
        }
        const float scale = std::isfinite(c.scale) && c.scale > 0.0f ? c.scale : 1.0f;
        EXPECT_FLOAT_EQ(m.Scale(), scale);
        EXPECT_FLOAT_EQ(m.LengthToScene(0.2f), 0.2f * scale);
        ExpectNear(m.PointToScene(c.tracked), c.scene);
        ExpectSameRotation(m.RotationToScene(c.trackedRotation), c.sceneRotation);
        // A step in tracked space is the same step turned, times the scale, in the scene.
        const glm::vec3 step(0.3f, -0.2f, 0.5f);
        ExpectNear(m.PointToScene(c.tracked + step) - m.PointToScene(c.tracked),
                   m.DirectionToScene(step) * scale);
        // And back.
        const XRPose pose{c.tracked, c.trackedRotation};
        const XRPose back = m.PoseFromScene(m.PoseToScene(pose));
        ExpectNear(back.position, c.tracked);
        ExpectSameRotation(back.rotation, c.trackedRotation);
        // The camera is at the set-up pose until one is tracked.
        ExpectNear(m.CameraPose(std::nullopt).position, m.SetUpPose().position);
        ExpectSameRotation(m.CameraPose(std::nullopt).rotation, m.SetUpPose().rotation);
        ExpectNear(m.CameraPose(pose).position, c.scene);
    }
}

TEST(XRScenePlacementTest, ATrackingOriginIsKeptThroughNoNumbersAndGoesOnReset) {
    XRScenePlacement fresh;
    fresh.SetUp({2, 1, -3}, EulerToQuat({0, 90, 0}), kFeet);
    XRScenePlacement m = fresh;
    m.SetTrackingOrigin({{1, 0, 1}, EulerToQuat({0, 45, 0})});
    const glm::vec3 placed = m.PointToScene({1, 2, 3});
    m.SetTrackingOrigin({{kNaN, 0, 0}, EulerToQuat({0, 10, 0})});
    m.SetTrackingOrigin({{0, 0, 0}, glm::quat(0, 0, 0, 0)});
    EXPECT_EQ(m.PointToScene({1, 2, 3}), placed);
    // Reset, the numbers are exactly those of a placement that never had an origin.
    m.ResetTrackingOrigin();
    const glm::vec3 p(0.37f, -1.2f, 2.9f);
    const glm::quat q = EulerToQuat({21, -33, 4});
    EXPECT_EQ(m.PointToScene(p), fresh.PointToScene(p));
    EXPECT_EQ(m.RotationToScene(q), fresh.RotationToScene(q));
    EXPECT_EQ(m.PointFromScene(p), fresh.PointFromScene(p));
}

TEST(XRScenePlacementTest, ASurfaceMeshIsPlacedInTheSameMeshObject) {
    XRScenePlacement m;
    m.SetUp({10, 1, 0}, EulerToQuat({0, 90, 0}), 2.0f);
    Mesh mesh;
    mesh.SetVertices({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}});
    m.MeshToScene(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                  {{0, 0}, {1, 0}, {0, 1}}, {0, 2, 1});
    ASSERT_EQ(mesh.VertexCount(), 3u);
    ExpectNear(mesh.Vertices()[0], {10, 1, 0});
    ExpectNear(mesh.Vertices()[1], {10, 1, -2});
    ExpectNear(mesh.Vertices()[2], {12, 1, 0});
    ExpectNear(mesh.Normals()[0], {0, 1, 0});
    ExpectNear(mesh.Normals()[2], {1, 0, 0});  // turned, not scaled
    EXPECT_EQ(mesh.UVs()[2], glm::vec2(0, 1));
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 2, 1}));
}

}  // namespace
}  // namespace wf::test
