/*
 * Plays taps and drags on a 720 by 1280 screen and checks where objects land on a ground plane
 * seen by the AR camera. Each Frame call sets one touch and steps once, so a gesture is a series
 * of such calls. Expected positions come from the ground height, or from projecting world points
 * to pixels with the same camera. The relocation tests call the component directly and step no
 * frames.
 */
#include <cmath>

#include "ar/DragAlongSurface.h"
#include "ar/PlaceObject.h"
#include "ar/Relocate.h"
#include "platform/BoxCollider.h"
#include "platform/Layers.h"
#include "platform/MeshCollider.h"
#include "platform/Primitives.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

// The middle of the screen, so its ray runs straight along the camera's view. With the camera at
// the origin looking down, it meets the ground at x = 0, z = 0.
constexpr glm::vec2 kCentre{360, 640};

class PlacementTest : public ARFixture {
  protected:
    // Has to match the pixel coordinates used below, whose centre is half of this size.
    PlacementTest() { engine().Touches().screenSize = {720, 1280}; }

    // A ground plane at height y on the "Surface" layer, under the camera.
    SceneObject& MakeGround(float y) {
        SceneObject& ground = MakeObject("Ground");
        // Placement looks for this layer; an object on the Default layer does not stop the tap.
        ground.SetLayer(Layers::kSurface);
        ground.SetWorldPosition({0, y, 0});
        // The mesh is flat around its own origin and the object's position gives the height, so y
        // is not applied twice. A half size of 50 makes it 100 units wide.
        ground.AddComponent<MeshCollider>().SetMesh(Quad({0, 0, 0}, 50));
        return ground;
    }
    void LookDown() { cameraObject->SetLocalEuler({90, 0, 0}); }

    void Touch(glm::vec2 at, TouchPhase phase) {
        engine().Touches().SetTouches({{0, at, {}, phase}});
    }
    void NoTouch() { engine().Touches().Clear(); }
    void Frame(glm::vec2 at, TouchPhase phase) {
        Touch(at, phase);
        StepFrames(1);
    }
    // Finds placed objects by the name "Cube" among the root's direct children, in child order, so
    // the latest comes last. The scene keeps ownership of them. A template that gives another name
    // would not be counted.
    std::vector<SceneObject*> Placed() const {
        std::vector<SceneObject*> out;
        for (const auto& c : engine_->SceneRoot().Children()) {
            if (c->Name() == "Cube") {
                out.push_back(c.get());
            }
        }
        return out;
    }
};

TEST_F(PlacementTest, TapOnGroundPlacesRaisedByTheAdjustment) {
    LookDown();
    MakeGround(-3);
    auto& place = MakeObject("Placement").AddComponent<PlaceObject>();
    place.heightAdjustment = 0.25f;
    place.objectScale = 0.5f;
    Frame(kCentre, TouchPhase::Began);
    ASSERT_NE(place.LastPlaced(), nullptr);
    const glm::vec3 p = place.LastPlaced()->WorldPosition();
    EXPECT_NEAR(p.x, 0, 1e-4);
    // The ground at -3 plus the adjustment of 0.25.
    EXPECT_NEAR(p.y, -2.75f, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_EQ(place.LastPlaced()->LocalScale(), glm::vec3(0.5f));
}

TEST_F(PlacementTest, TapAtTheSkyPlacesInFrontOfTheCameraUnderTheFinger) {
    MakeGround(-3);  // looking ahead: the ray misses the ground within 100 units
    auto& place = MakeObject("Placement").AddComponent<PlaceObject>();
    // Away from the middle in both directions, so placing straight ahead of the camera would fail
    // the check.
    const glm::vec2 finger{500, 900};
    Frame(finger, TouchPhase::Began);
    ASSERT_NE(place.LastPlaced(), nullptr);
    const Camera& camera = *cameraObject->GetComponent<Camera>();
    // Projecting the placed object back gives the pixel in x and y and the distance in front of
    // the camera in z.
    const glm::vec3 screen = camera.WorldToScreenPoint(place.LastPlaced()->WorldPosition());
    EXPECT_NEAR(screen.x, finger.x, 1e-2);
    EXPECT_NEAR(screen.y, finger.y, 1e-2);
    EXPECT_NEAR(screen.z, 1.0f, 1e-5);  // one unit in front
}

TEST_F(PlacementTest, OnlyASingleBeganTouchPlacesAndEachTapAddsAnObject) {
    LookDown();
    MakeGround(-3);
    MakeObject("Placement").AddComponent<PlaceObject>();
    Frame(kCentre, TouchPhase::Moved);
    Frame(kCentre, TouchPhase::Ended);
    // Two fingers that begin together do not count as a tap, even though each phase alone would.
    engine().Touches().SetTouches(
        {{0, kCentre, {}, TouchPhase::Began}, {1, kCentre, {}, TouchPhase::Began}});
    StepFrames(1);
    EXPECT_TRUE(Placed().empty());
    Frame(kCentre, TouchPhase::Began);
    // No release comes between the two frames: each one with a single Began touch places an
    // object.
    Frame({100, 100}, TouchPhase::Began);
    EXPECT_EQ(Placed().size(), 2u);
}

TEST_F(PlacementTest, TapThroughAPlacedObjectPlacesOnTheGroundBehind) {
    LookDown();
    MakeGround(-3);
    auto& place = MakeObject("Placement").AddComponent<PlaceObject>();
    // A template of full size puts a large cube in the path of the second tap.
    place.objectTemplate = [] {
        auto box = Primitives::CreateCube("Cube");
        box->SetLocalScale(glm::vec3(1));
        return box;
    };
    Frame(kCentre, TouchPhase::Began);
    NoTouch();
    StepFrames(1);
    Frame(kCentre, TouchPhase::Began);  // the first cube (Default layer) is under the finger
    const auto placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    // The second cube is at ground height. Had the ray stopped on the first one, it would sit
    // higher than -3.
    EXPECT_NEAR(placed[1]->WorldPosition().y, -3.0f, 1e-4);
}

class DragTest : public PlacementTest {
  protected:
    DragTest() {
        LookDown();
        object = &MakeObject("Story Object");
        // The object hangs half a unit above the ground used in most drag tests, so keeping its
        // own height differs from snapping to the ground.
        object->SetWorldPosition({0, -2.5f, 0});
        object->AddComponent<BoxCollider>();
        drag = &object->AddComponent<DragAlongSurface>();
    }
    // Where a screen point lands on a horizontal plane at height y.
    glm::vec2 ScreenOf(glm::vec3 world) const {
        // Projects a world point to the pixel that shows it and drops the depth, so a test can aim
        // a touch at a chosen place on the ground.
        return glm::vec2(cameraObject->GetComponent<Camera>()->WorldToScreenPoint(world));
    }

    SceneObject* object = nullptr;
    DragAlongSurface* drag = nullptr;
};

TEST_F(DragTest, TouchOnTheObjectDragsItAtItsOwnHeight) {
    MakeGround(-3);
    // Next to the object: no drag.
    Frame(ScreenOf({2, -3, 0}), TouchPhase::Began);
    EXPECT_FALSE(drag->Holding());
    Frame(ScreenOf({2, -3, 0}), TouchPhase::Ended);

    Frame(kCentre, TouchPhase::Began);
    EXPECT_TRUE(drag->Holding());
    EXPECT_EQ(object->WorldPosition(), glm::vec3(0, -2.5f, 0));  // the drag starts next frame
    // The touch aims at the ground point (1, -3, 1). The object takes x and z from that hit and
    // keeps its own y of -2.5.
    Frame(ScreenOf({1, -3, 1}), TouchPhase::Moved);
    EXPECT_NEAR(object->WorldPosition().x, 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(object->WorldPosition().y, -2.5f);
    EXPECT_NEAR(object->WorldPosition().z, 1.0f, 1e-3);
    Frame(ScreenOf({1.5f, -3, 1}), TouchPhase::Ended);  // moves once more, then lets go
    EXPECT_FALSE(drag->Holding());
    // A new touch that begins away from the object must not pick it up, so x stays at 1.5.
    Frame(ScreenOf({-1, -3, -1}), TouchPhase::Began);
    EXPECT_NEAR(object->WorldPosition().x, 1.5f, 1e-3);
}

TEST_F(DragTest, GroundBeyondThirtyUnitsDoesNotMoveTheObject) {
    // The camera is at height 0, so the ground is 31 units below, just out of reach. The object
    // itself is only 2.5 away and can still be picked up.
    MakeGround(-31);
    Frame(kCentre, TouchPhase::Began);
    ASSERT_TRUE(drag->Holding());
    Frame({400, 700}, TouchPhase::Moved);
    EXPECT_EQ(object->WorldPosition(), glm::vec3(0, -2.5f, 0));
}

TEST_F(DragTest, TwoTouchesNeitherStartNorEndButTheDragFollowsTheFirst) {
    MakeGround(-3);
    // The first finger is on the object, yet a second one beginning with it prevents the hold.
    engine().Touches().SetTouches(
        {{0, kCentre, {}, TouchPhase::Began}, {1, {10, 10}, {}, TouchPhase::Began}});
    StepFrames(1);
    EXPECT_FALSE(drag->Holding());
    Frame(kCentre, TouchPhase::Began);
    ASSERT_TRUE(drag->Holding());
    const glm::vec2 to = ScreenOf({1, -3, 0});
    // With two fingers down, the end of the second does not release the object, and the position
    // still comes from the first.
    engine().Touches().SetTouches(
        {{0, to, {}, TouchPhase::Moved}, {1, {10, 10}, {}, TouchPhase::Ended}});
    StepFrames(1);
    EXPECT_TRUE(drag->Holding());
    EXPECT_NEAR(object->WorldPosition().x, 1.0f, 1e-3);
    // A cancelled touch leaves the hold set.
    Frame(to, TouchPhase::Canceled);
    EXPECT_TRUE(drag->Holding());
}

TEST_F(PlacementTest, RelocateBringsTheObjectUnderTheCameraAndTurnsIt) {
    SceneObject& ground = MakeGround(-1.4f);
    SceneObject& story = MakeObject("Story Object");
    // The position and tilt are chosen to differ from the camera's and the ground's, so any part
    // left unchanged would show.
    story.SetWorldPosition({9, 9, 9});
    story.SetLocalEuler({30, 10, 20});
    cameraObject->SetWorldPosition({2, 0.3f, -4});
    cameraObject->SetLocalEuler({25, 130, 5});
    auto& relocate = MakeObject("Relocate").AddComponent<Relocate>();
    relocate.cameraObject = *cameraObject;
    relocate.aRSurface = ground;
    relocate.arObject = story;
    relocate.MoveObject();
    // Takes x and z from the camera, and y from the surface plus 0.01: -1.4 + 0.01 = -1.39. The
    // camera's height of 0.3 is not used.
    EXPECT_NEAR(glm::distance(story.WorldPosition(), glm::vec3(2, -1.39f, -4)), 0.0f, 1e-5);
    relocate.RotateObject();
    const glm::vec3 e = story.WorldEuler();
    // Only the camera's turn about the vertical axis is taken over. Its pitch and roll are ignored
    // and the object's own tilt is cleared, so the object stands upright.
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.y, cameraObject->WorldEuler().y, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST_F(PlacementTest, RelocateWithoutItsObjectsFailsTheCall) {
    auto& relocate = MakeObject("Relocate").AddComponent<Relocate>();
    // With none of its references set, each call throws a PlatformError that reaches the caller.
    EXPECT_THROW(relocate.MoveObject(), PlatformError);
    EXPECT_THROW(relocate.RotateObject(), PlatformError);
}

}  // namespace
}  // namespace wf::test
