/*
 * Places a ground object in a test scene, presents surfaces to its controller through the fake AR
 * engine, and checks where the ground ends up, whether it is hidden and which events fired. The
 * usual path is MakeGround to set the options, a first frame in which the controller starts up,
 * xr.Offer to present a surface, and further frames in which it is taken or refused. Event counts
 * add up over a test, so an expected triple is a running total and not the events of the last
 * frame. The later tests check the conversion of vertices to local coordinates and the vertex
 * centre, over vertex counts that leave different remainders after groups of four and eight.
 */
#include "ar/XRSurfaceController.h"

#include <cmath>

#include "platform/BoxCollider.h"
#include "platform/Layers.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "platform/Rotation.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

using Type = XRSurface::Type;

// Counts the three events of a controller.
struct EventCounts {
    int ready = 0;
    int attach = 0;
    int switched = 0;
    // Lets a single EXPECT_EQ compare all three counts. Braced values follow the field order, so
    // {1, 1, 0} means ready once, attached once, never switched.
    bool operator==(const EventCounts&) const = default;
};

// Holds the ground made last and the events counted so far. Grounds made in the same test share
// these counts.
class SurfaceControllerTest : public ARFixture {
  protected:
    // Sets the options and adds the counting handlers before any frame runs, so events of the
    // first frame are counted too. The handlers capture the fixture, not the ground, and
    // groundObject is overwritten by each call.
    XRSurfaceController& MakeGround(bool displayImmediately, bool groundOnly, bool lock = true,
                                    bool deform = false) {
        SceneObject& ground = MakeObject("Ground");
        groundObject = &ground;
        auto& c = ground.AddComponent<XRSurfaceController>();
        c.displayImmediately = displayImmediately;
        c.groundOnly = groundOnly;
        c.lockToFirstSurface = lock;
        c.deformToSurface = deform;
        c.onSurfaceReady.Add([this] { ++counts.ready; });
        c.onSurfaceAttach.Add([this] { ++counts.attach; });
        c.onSurfaceSwitch.Add([this] { ++counts.switched; });
        return c;
    }
    float GroundY() const { return groundObject->WorldPosition().y; }

    SceneObject* groundObject = nullptr;
    EventCounts counts;
};

// The five modes: what the first frame does, then what taking a surface 1 m below does.
struct ModeCase {
    const char* name;
    bool displayImmediately;
    bool groundOnly;
    XRCapabilities::SurfaceEstimation estimation;
    bool hiddenAtFirstFrame;
    float heightAtFirstFrame;  // NaN: not set
    EventCounts afterFirstFrame;
    EventCounts afterSurface;
    // Scene height. The four modes that take the surface end on it at 1.0, while the fixed mode
    // stays at 0.
    float heightAfterSurface;
};

TEST_F(SurfaceControllerTest, FiveModesAtTheFirstFrameAndOnTheFirstSurface) {
    // Marks the modes that leave the height alone in the first frame. NaN is unequal even to
    // itself, so the loop has to ask isnan instead of comparing.
    const float nan = std::nanf("");
    const ModeCase cases[] = {
        {"fixed",
         true,
         false,
         XRCapabilities::SurfaceEstimation::FIXED_SURFACES,
         false,
         0.0f,
         {1, 0, 0},
         {1, 0, 0},
         0.0f},
        {"immediate ground",
         true,
         true,
         XRCapabilities::SurfaceEstimation::HORIZONTAL_ONLY,
         false,
         2.0f - 1.2f,
         {1, 0, 0},
         {1, 1, 0},
         1.0f},
        {"immediate",
         true,
         false,
         XRCapabilities::SurfaceEstimation::HORIZONTAL_ONLY,
         false,
         nan,
         {1, 0, 0},
         {1, 1, 0},
         1.0f},
        {"ground",
         false,
         true,
         XRCapabilities::SurfaceEstimation::HORIZONTAL_ONLY,
         true,
         2.0f - 1.2f,
         {0, 0, 0},
         {1, 1, 0},
         1.0f},
        {"normal",
         false,
         false,
         XRCapabilities::SurfaceEstimation::HORIZONTAL_ONLY,
         true,
         nan,
         {0, 0, 0},
         {1, 1, 0},
         1.0f},
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(m.name);
        // Assigning a new value resets surfaces and capabilities but keeps the engine object at
        // the same address, so pointers to it stay valid from one case to the next.
        xr = FakeXREngine();
        counts = {};
        xr.capabilities.surfaceEstimation = m.estimation;
        cameraObject->SetWorldPosition({0, 2, 0});
        auto& c = MakeGround(m.displayImmediately, m.groundOnly);
        groundObject->SetWorldPosition({5, 7, 5});
        StepFrames(1);
        EXPECT_EQ(c.Hidden(), m.hiddenAtFirstFrame);
        EXPECT_EQ(counts, m.afterFirstFrame);
        if (!std::isnan(m.heightAtFirstFrame)) {
            EXPECT_FLOAT_EQ(GroundY(), m.heightAtFirstFrame);
        } else {
            // 7 is the height the ground was given above, so the controller has not moved it yet.
            EXPECT_FLOAT_EQ(GroundY(), 7.0f);
        }
        // One metre below the camera at height 2. In the immediate ground mode this lies above the
        // guess of 0.8 and is still taken, because it is the first real surface.
        xr.Offer(Floor(3, 1.0f));
        StepFrames(2);
        EXPECT_EQ(counts, m.afterSurface);
        EXPECT_FALSE(c.Hidden());
        EXPECT_FLOAT_EQ(GroundY(), m.heightAfterSurface);
        // The old ground's handlers write to the same counts, so it is destroyed and a frame
        // stepped before the next case begins.
        groundObject->Destroy();
        StepFrames(1);
    }
}

TEST_F(SurfaceControllerTest, ShowingRestoresExactlyWhatHidingSwitchedOff) {
    auto& c = MakeGround(false, false);
    SceneObject& shownChild = groundObject->AddChild("Shown");
    SceneObject& hiddenChild = groundObject->AddChild("AlreadyHidden");
    // This child and the box collider below are off before the controller hides anything. Showing
    // must leave them off, so the controller can't simply switch everything on.
    hiddenChild.Hide();
    auto& renderer = groundObject->AddComponent<MeshRenderer>();
    auto& offCollider = groundObject->AddComponent<BoxCollider>();
    offCollider.SetEnabled(false);
    auto& onCollider = groundObject->AddComponent<MeshCollider>();

    StepFrames(1);
    EXPECT_TRUE(c.Hidden());
    EXPECT_FALSE(shownChild.ShownSelf());
    EXPECT_FALSE(renderer.Enabled());
    EXPECT_FALSE(onCollider.Enabled());

    xr.Offer(Floor(1, -1.0f));
    StepFrames(1);
    EXPECT_FALSE(c.Hidden());
    EXPECT_TRUE(shownChild.ShownSelf());
    EXPECT_FALSE(hiddenChild.ShownSelf());
    EXPECT_TRUE(renderer.Enabled());
    EXPECT_TRUE(onCollider.Enabled());
    EXPECT_FALSE(offCollider.Enabled());
    EXPECT_EQ(counts, (EventCounts{1, 1, 0}));
}

// With the phone at height 0, a floor at -0.4 is refused and one at -0.6 taken, so the least
// distance lies between the two. Once a ground is held, a floor 0.15 lower is not enough to switch
// and one 0.25 lower is.
TEST_F(SurfaceControllerTest, GroundOnlyTakesSurfacesFarEnoughBelowThePhone) {
    cameraObject->SetWorldPosition({0, 0, 0});
    auto& c = MakeGround(false, true, /*lock=*/false);
    StepFrames(1);

    xr.Offer(Floor(1, -0.4f));  // too close below the phone
    StepFrames(2);
    EXPECT_FALSE(c.SurfaceFound());
    // At -2 this surface is far enough below the phone, so only its type can rule it out.
    xr.Offer(Surface(2, Type::VERTICAL_PLANE, Quad({0, -2, 0}, 1)));  // not ground
    StepFrames(2);
    EXPECT_FALSE(c.SurfaceFound());
    xr.Offer(Floor(3, -0.6f));
    StepFrames(1);
    EXPECT_TRUE(c.SurfaceFound());
    EXPECT_EQ(c.SurfaceId(), 3);
    EXPECT_FLOAT_EQ(GroundY(), -0.6f);

    xr.Offer(Floor(4, -0.75f));  // only 0.15 lower
    StepFrames(2);
    EXPECT_EQ(c.SurfaceId(), 3);
    xr.Offer(Floor(5, -0.85f));  // 0.25 lower
    StepFrames(1);
    EXPECT_EQ(c.SurfaceId(), 5);
    EXPECT_FLOAT_EQ(GroundY(), -0.85f);
    // Moving from surface 3 to 5 counts as a switch; ready and attach do not fire a second time.
    EXPECT_EQ(counts, (EventCounts{1, 1, 1}));
    // The controller's own counters must agree with the events that the handlers received.
    EXPECT_EQ((EventCounts{c.ReadyCount(), c.AttachCount(), c.SwitchCount()}), counts);
}

TEST_F(SurfaceControllerTest, NormalModeTakesVerticalSurfacesAndSwitchesWhenUnlocked) {
    auto& c = MakeGround(false, false, /*lock=*/false);
    StepFrames(1);
    const glm::quat wall = EulerToQuat({-90, 0, 0});
    xr.Offer(Surface(1, Type::VERTICAL_PLANE, Quad({0, 1, 3}, 1), wall));
    StepFrames(1);
    EXPECT_EQ(c.SurfaceId(), 1);
    // The dot product of two unit quaternions is 1 when they are equal. The ground started
    // unturned, so it should now have exactly the rotation of the wall.
    EXPECT_NEAR(glm::dot(groundObject->LocalRotation(), wall), 1.0f, 1e-5f);
    xr.Offer(Floor(2, -1.0f));
    StepFrames(1);
    EXPECT_EQ(c.SurfaceId(), 2);
    EXPECT_EQ(counts, (EventCounts{1, 1, 1}));
}

TEST_F(SurfaceControllerTest, LockedToTheFirstSurfaceNeverSwitches) {
    auto& c = MakeGround(false, false);
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f));
    StepFrames(1);
    // This floor is a full metre lower, so it is the lock that keeps the ground on surface 1, not
    // too small a difference in height.
    xr.Offer(Floor(2, -2.0f));
    StepFrames(3);
    EXPECT_EQ(c.SurfaceId(), 1);
    EXPECT_FLOAT_EQ(GroundY(), -1.0f);
    EXPECT_EQ(counts, (EventCounts{1, 1, 0}));
}

TEST_F(SurfaceControllerTest, ImmediateGroundOnlyFollowsLowerGroundOnly) {
    cameraObject->SetWorldPosition({0, 1.5f, 0});
    auto& c = MakeGround(true, true);
    groundObject->SetWorldPosition({2, 9, 3});
    StepFrames(1);
    // The guess is the phone's height less 1.2: 1.5 - 1.2 = 0.3.
    EXPECT_FLOAT_EQ(GroundY(), 0.3f);
    EXPECT_FLOAT_EQ(c.GroundHeightGuess(), 0.3f);

    xr.Offer(Floor(1, 1.2f));  // only 0.3 below the phone
    StepFrames(2);
    EXPECT_FLOAT_EQ(GroundY(), 0.3f);
    EXPECT_EQ(counts.attach, 0);

    xr.Offer(Surface(2, Type::VERTICAL_PLANE, Quad({0, -3, 0}, 1)));
    StepFrames(2);
    EXPECT_EQ(counts.attach, 0);

    // One metre below the phone, so it is accepted, although 0.5 is above the guess of 0.3. Its
    // centre is off to the side at x = 7 and z = 7, and only its height may reach the ground.
    xr.Offer(Floor(3, 0.5f, 1.0f, {7, 0, 7}));
    StepFrames(2);
    EXPECT_FLOAT_EQ(GroundY(), 0.5f);
    EXPECT_EQ(counts.attach, 1);
    // At 0.7 below the phone it passes the distance check, so it is refused for lying above the
    // 0.5 already held.
    xr.Offer(Floor(4, 0.8f));  // higher: ignored
    StepFrames(1);
    EXPECT_FLOAT_EQ(GroundY(), 0.5f);
    // The lock is on by default here, yet lower ground is still followed. In this mode that counts
    // as neither an attach nor a switch.
    xr.Offer(Floor(5, 0.1f));  // lower: taken, no new event
    StepFrames(1);
    EXPECT_FLOAT_EQ(GroundY(), 0.1f);
    EXPECT_EQ(counts, (EventCounts{1, 1, 0}));
    // Never moved sideways or turned.
    EXPECT_FLOAT_EQ(groundObject->WorldPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(groundObject->WorldPosition().z, 3.0f);
}

// Without scale a height in metres means nothing, so the guess is 0 rather than 1.5 - 1.2 = 0.3.
TEST_F(SurfaceControllerTest, GroundGuessIsZeroWithoutScale) {
    xr.capabilities.positionTracking =
        XRCapabilities::PositionTracking::ROTATION_AND_POSITION_NO_SCALE;
    cameraObject->SetWorldPosition({0, 1.5f, 0});
    MakeGround(true, true);
    groundObject->SetWorldPosition({0, 9, 0});
    StepFrames(1);
    EXPECT_FLOAT_EQ(GroundY(), 0.0f);
}

TEST_F(SurfaceControllerTest, CentreFollowsThePlaneAlongItsNormalWithoutEvents) {
    MakeGround(false, false);
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f, 1.0f, {0, 0, 0}));
    StepFrames(1);
    EXPECT_EQ(groundObject->WorldPosition(), glm::vec3(0, -1, 0));
    const EventCounts before = counts;

    // The engine refines the plane 0.1 higher and grows it sideways: the centre of its
    // vertices moves to x = 2, but the ground only follows the plane up.
    xr.surfaces[1].mesh->SetVertices(
        {{-1, -0.9f, -1}, {5, -0.9f, -1}, {5, -0.9f, 1}, {-1, -0.9f, 1}});
    StepFrames(1);
    // The centre of the vertices moves by (2, 0.1, 0). The part of that along the normal (0, 1, 0)
    // is 0.1, so y goes from -1 to -0.9 and x stays at 0.
    EXPECT_NEAR(groundObject->WorldPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(groundObject->WorldPosition().y, -0.9f, 1e-6f);
    EXPECT_NEAR(groundObject->WorldPosition().z, 0.0f, 1e-6f);
    EXPECT_EQ(counts, before);
}

TEST_F(SurfaceControllerTest, SurfacesWithoutUsableMeshesAreNeverTaken) {
    auto& c = MakeGround(false, false);
    StepFrames(1);
    xr.Offer(Surface(1, Type::HORIZONTAL_PLANE, nullptr));
    StepFrames(2);
    xr.Offer(Surface(2, Type::HORIZONTAL_PLANE, std::make_shared<Mesh>()));
    StepFrames(2);
    EXPECT_FALSE(c.SurfaceFound());
    EXPECT_TRUE(c.Hidden());
    // No vertices means no centre. NaN says so, where the origin would pass for a real place.
    EXPECT_TRUE(std::isnan(XRSurfaceController::GetVertexCenter(Mesh()).y));
    EXPECT_EQ(counts, (EventCounts{}));
}

TEST_F(SurfaceControllerTest, EmptyMeshIsNeverValidGround) {
    cameraObject->SetWorldPosition({0, 1.5f, 0});
    MakeGround(true, true);
    StepFrames(1);
    xr.Offer(Surface(1, Type::HORIZONTAL_PLANE, std::make_shared<Mesh>()));
    StepFrames(2);
    EXPECT_EQ(counts.attach, 0);
    // Still the guess of 1.5 - 1.2. A NaN height from the empty mesh would fail here too, since
    // NaN equals nothing.
    EXPECT_FLOAT_EQ(GroundY(), 0.3f);
}

TEST_F(SurfaceControllerTest, ASurfaceRotationThatIsNoRotationLeavesTheGroundUpright) {
    MakeGround(false, false);
    groundObject->SetLocalEuler({0, 30, 0});
    // Switching off and on makes the controller start again from the 30 degrees just set, not from
    // the rotation the ground had when the controller was added.
    groundObject->RequireComponent<XRSurfaceController>().SetEnabled(false);
    groundObject->RequireComponent<XRSurfaceController>().SetEnabled(true);
    StepFrames(1);
    // A quaternion of all zeros has no length, and normalising it would divide by zero. It has to
    // count as no turn, which leaves the ground at its own 30 degrees.
    xr.Offer(Surface(1, Type::HORIZONTAL_PLANE, Quad({0, -1, 0}, 1), glm::quat(0, 0, 0, 0)));
    StepFrames(1);
    EXPECT_NEAR(groundObject->LocalEuler().y, 30.0f, 1e-3);
    EXPECT_FALSE(std::isnan(groundObject->LocalRotation().w));
}

TEST_F(SurfaceControllerTest, SwitchedOffEngineSkipsTheFrame) {
    auto& c = MakeGround(false, false);
    xr.disabled = true;
    xr.Offer(Floor(1, -1.0f));
    StepFrames(3);
    EXPECT_FALSE(c.Hidden());  // not even initialised
    EXPECT_FALSE(c.SurfaceFound());
    xr.disabled = false;
    // The surface offered while the engine was off is still there, so the first working frame both
    // starts the controller and finds it.
    StepFrames(1);
    EXPECT_TRUE(c.SurfaceFound());
}

TEST_F(SurfaceControllerTest, ForgottenSurfaceKeepsPlaceAndMesh) {
    auto& c = MakeGround(false, false, true, /*deform=*/true);
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f));
    StepFrames(2);
    // Plain auto makes a copy here, so the later comparison is against the old values and not the
    // mesh against itself.
    const auto vertices = c.WorkingMesh()->Vertices();
    xr.surfaces.clear();
    xr.active = 0;
    StepFrames(2);
    EXPECT_EQ(groundObject->WorldPosition(), glm::vec3(0, -1, 0));
    EXPECT_EQ(c.WorkingMesh()->Vertices(), vertices);
}

TEST_F(SurfaceControllerTest, DeformMeshWorksInTheGroundObjectsLocalCoordinates) {
    // The ground sits under a turned and scaled parent, so scene and local differ.
    SceneObject& parent = MakeObject("Parent");
    parent.SetWorldPosition({1, 2, 3});
    parent.SetLocalEuler({0, 90, 0});
    parent.SetLocalScale(glm::vec3(2));
    SceneObject& ground = parent.AddChild("Ground");
    ground.SetLocalEuler({0, 30, 0});
    // Puts the ground on the layer that the raycast at the end is limited to.
    ground.SetLayer(Layers::kSurface);
    auto& collider = ground.AddComponent<MeshCollider>();
    auto& c = ground.AddComponent<XRSurfaceController>();
    c.deformToSurface = true;
    StepFrames(1);
    const XRSurface floor =
        Surface(1, Type::HORIZONTAL_PLANE, Quad({4, -1, 6}, 0.5f), EulerToQuat({0, 45, 0}));
    xr.Offer(floor);
    StepFrames(1);

    const Mesh& working = *c.WorkingMesh();
    ASSERT_EQ(working.VertexCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Worked out after the step, because taking the surface also turns and moves the ground,
        // and the local coordinates must fit its final place.
        const glm::vec3 expected = ground.WorldToLocal(floor.mesh->Vertices()[i]);
        EXPECT_NEAR(glm::distance(working.Vertices()[i], expected), 0.0f, 1e-4f) << i;
        // The texture coordinates are the local x and z, so they follow the converted vertices and
        // not the scene ones.
        EXPECT_EQ(working.UVs()[i], glm::vec2(working.Vertices()[i].x, working.Vertices()[i].z));
        // Back in scene coordinates the working mesh lies where the surface is.
        EXPECT_NEAR(
            glm::distance(ground.LocalToWorld(working.Vertices()[i]), floor.mesh->Vertices()[i]),
            0.0f, 1e-4f);
    }
    EXPECT_EQ(working.Triangles(), floor.mesh->Triangles());
    EXPECT_EQ(working.Normals(), floor.mesh->Normals());
    EXPECT_EQ(collider.GetMesh(), c.WorkingMesh());
    EXPECT_NE(c.WorkingMesh(), floor.mesh);  // a copy, the engine's mesh is untouched

    // The collider takes the shape: a ray straight down at the surface's centre hits it.
    const auto hit =
        Physics::Raycast(engine(), {{4, 5, 6}, {0, -1, 0}}, 100, Layers::Mask("Surface"));
    // An assertion, because the hit is dereferenced on the next line.
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, -1.0f, 1e-4f);
}

TEST_F(SurfaceControllerTest, FixedSurfacesGiveTheSquareAtHeightZero) {
    xr.capabilities.surfaceEstimation = XRCapabilities::SurfaceEstimation::FIXED_SURFACES;
    auto& c = MakeGround(true, false, true, /*deform=*/true);
    auto& collider = groundObject->AddComponent<MeshCollider>();
    groundObject->SetWorldPosition({3, 4, 5});
    StepFrames(1);
    // Only the height is set to 0; x and z stay where the ground was put.
    EXPECT_EQ(groundObject->WorldPosition(), glm::vec3(3, 0, 5));
    const Mesh& m = *c.WorkingMesh();
    EXPECT_EQ(m.Vertices(), (std::vector<glm::vec3>{
                                {-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}));
    // This winding faces up: for 0, 2, 1 the edges (200, 0, 200) and (200, 0, 0) have a cross
    // product along +y, in line with the normals checked below.
    EXPECT_EQ(m.Triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(m.UVs(),
              (std::vector<glm::vec2>{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}));
    EXPECT_EQ(m.Normals(), std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    EXPECT_EQ(collider.GetMesh(), c.WorkingMesh());
    xr.Offer(Floor(1, -1.0f));
    StepFrames(3);
    // With fixed surfaces the ground is ready at once and the offered floor is ignored, so attach
    // stays at 0.
    EXPECT_EQ(counts, (EventCounts{1, 0, 0}));
    EXPECT_FLOAT_EQ(GroundY(), 0.0f);
}

TEST_F(SurfaceControllerTest, ReenablingStartsAfreshAndReleasesTheWorkingMesh) {
    auto& c = MakeGround(false, false, true, /*deform=*/true);
    StepFrames(1);
    xr.Offer(Floor(1, -1.0f));
    StepFrames(1);
    ASSERT_TRUE(c.WorkingMesh());
    c.SetEnabled(false);
    // Switching off lets go of the working mesh at once, without a frame, and the object's mesh
    // holder must not keep it either.
    EXPECT_FALSE(c.WorkingMesh());
    EXPECT_FALSE(groundObject->GetComponent<MeshHolder>()->mesh);
    groundObject->SetLocalEuler({0, 90, 0});
    c.SetEnabled(true);
    StepFrames(1);
    // A fresh start: hidden until a (new) surface is taken, turned from the new rotation.
    EXPECT_TRUE(c.Hidden());
    xr.Offer(Surface(2, Type::HORIZONTAL_PLANE, Quad({0, -2, 0}, 1), EulerToQuat({0, 10, 0})));
    StepFrames(1);
    EXPECT_FALSE(c.Hidden());
    // The 90 degrees set while the controller was off plus the 10 of the new surface.
    EXPECT_NEAR(groundObject->LocalEuler().y, 100.0f, 1e-3f);
    // The second start fires ready and attach again. Surface 2 is not a switch, and the lock to
    // surface 1 does not outlive the restart.
    EXPECT_EQ(counts, (EventCounts{2, 2, 0}));
}

// Irregular vertices, so that a value read from the wrong lane or vertex shows.
std::vector<glm::vec3> Scattered(size_t n) {
    std::vector<glm::vec3> v;
    for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        v.emplace_back(std::sin(f) * 3.0f + 0.1f, std::cos(f * 1.3f) - 1.2f, f * 0.37f - 2.0f);
    }
    return v;
}

TEST_F(SurfaceControllerTest, DeformMeshConvertsEveryVertexForEveryVertexCount) {
    SceneObject& parent = MakeObject("Parent");
    parent.SetWorldPosition({0.3f, -0.7f, 1.9f});
    parent.SetLocalEuler({5, 33, -2});
    SceneObject& ground = parent.AddChild("Ground");
    ground.SetLocalEuler({0, 25, 0});
    // Uneven scale together with turns on both objects gives the matrix unlike entries, so a
    // swapped row or column changes the result.
    ground.SetLocalScale({1.5f, 1, 0.75f});
    auto& c = ground.AddComponent<XRSurfaceController>();
    c.deformToSurface = true;
    StepFrames(1);
    // No surface is offered, so the ground stays put and one matrix serves every count. GLM
    // indexes by column first: m[3] is the translation, and m[0][k] is what x adds to axis k.
    const glm::mat4 m = glm::inverse(ground.WorldMatrix());
    // Counts on both sides of the groups of four and eight that the loops work in.
    for (const size_t n : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 1003u}) {
        Mesh mesh;
        mesh.SetVertices(Scattered(n));
        // Called directly on the same controller, so one working mesh has to take on a new size in
        // each round.
        c.DeformMesh(mesh);
        const Mesh& working = *c.WorkingMesh();
        ASSERT_EQ(working.VertexCount(), n);
        ASSERT_EQ(working.UVs().size(), n);
        for (size_t i = 0; i < n; ++i) {
            const glm::vec3 p = mesh.Vertices()[i];
            const glm::vec3 got = working.Vertices()[i];
            for (int k = 0; k < 3; ++k) {
                // Fused multiply-adds may round the sum differently: a few units in the
                // last place of its largest term.
                const float expected = m[0][k] * p.x + m[1][k] * p.y + m[2][k] * p.z + m[3][k];
                // The tolerance grows with the sizes of the terms and not with their sum: large
                // terms of opposite sign can nearly cancel, and the rounding error stays as large
                // as the terms make it.
                const float terms = std::abs(m[0][k] * p.x) + std::abs(m[1][k] * p.y) +
                                    std::abs(m[2][k] * p.z) + std::abs(m[3][k]);
                ASSERT_NEAR(got[k], expected, 1e-5f * terms)
                    << n << " vertices, vertex " << i << ", axis " << k;
            }
            // Compared exactly and with the converted vertex itself, since the coordinates are
            // copied from it and not computed a second time.
            ASSERT_EQ(working.UVs()[i], glm::vec2(got.x, got.z)) << n << " vertices, vertex " << i;
        }
    }
}

TEST(GetVertexCenterTest, FourRunningSumsPerAxisForEveryVertexCount) {
    for (const size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 11u, 12u, 13u, 1001u}) {
        Mesh mesh;
        mesh.SetVertices(Scattered(n));
        const auto& v = mesh.Vertices();
        // Vertex i goes to sum i % 4 of its axis; the ones after the last group of four to
        // the first sum.
        double s[3][4] = {};
        for (size_t i = 0; i < n; ++i) {
            // n / 4 * 4 rounds down to whole groups. For n = 7 it is 4: vertices 0 to 3 go to sums
            // 0 to 3, and 4, 5 and 6 all go to sum 0. For n = 3 it is 0, so all go to sum 0.
            const size_t k = i < n / 4 * 4 ? i % 4 : 0;
            s[0][k] += v[i].x;
            s[1][k] += v[i].y;
            s[2][k] += v[i].z;
        }
        // The centre is compared exactly, so the steps must match the tested code: multiply by the
        // reciprocal instead of dividing, and add the four sums in pairs. Another order could
        // round differently.
        const double inv = 1.0 / static_cast<double>(n);
        glm::vec3 expected;
        for (int axis = 0; axis < 3; ++axis) {
            expected[axis] =
                static_cast<float>(((s[axis][0] + s[axis][1]) + (s[axis][2] + s[axis][3])) * inv);
        }
        EXPECT_EQ(XRSurfaceController::GetVertexCenter(mesh), expected) << n;
    }
}

TEST(GetVertexCenterTest, SumsInDoublePrecision) {
    // Float sums of these would lose the small offsets next to the large coordinate.
    Mesh mesh;
    std::vector<glm::vec3> v(1000, glm::vec3(0.001f, 0, 0));
    // 16777216 is 2 to the 24th, where the next larger float is 2 away, so adding 0.001 in float
    // changes nothing.
    v.push_back({16777216.0f, 0, 0});
    mesh.SetVertices(v);
    // Widens the float 0.001f instead of writing 0.001, because the two differ slightly and the
    // mesh holds the float.
    const double expected = (16777216.0 + 1000 * static_cast<double>(0.001f)) / 1001.0;
    EXPECT_FLOAT_EQ(XRSurfaceController::GetVertexCenter(mesh).x, static_cast<float>(expected));
}

}  // namespace
}  // namespace wf::test
