/*
 * Plays the built-in AR recording through a simulated engine and checks how the AR part of a story
 * scene reacts: ground and light, taps and dragging, the menu items and the diagnostics panel. The
 * fixture loads the scene and runs its first frame, so each test starts just after that frame and
 * steps time to reach later moments of the recording. Touches are world points projected through
 * the camera, sent for one frame each. Expected heights are measured from the recorded floor at y
 * = -1.2.
 */
#include <cmath>
#include <string>

#include "ar/DragAlongSurface.h"
#include "ar/MeshVisualizer.h"
#include "ar/PlaceObject.h"
#include "ar/WorldPointsRenderer.h"
#include "ar/XRSurfaceController.h"
#include "backends/SimulatedAREngine.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// The story scene's skeleton with only its AR part, replaying the built-in recording.
class StorySceneARTest : public SceneFixture {
  protected:
    StorySceneARTest() {
        ar.LoadBuiltIn();
        // The recording is loaded and attached before LoadScene below, so the scene's first frame
        // already runs against it.
        ar.Attach(engine());
        engine().Touches().screenSize = {720, 1280};
        engine().RegisterScene(1, "Story", [](Engine& e, SceneObject& root) {
            root.AddChild("AR Session").SetTag("XRController");
            root.AddChild("Main Camera").SetTag("MainCamera");
            // Added bare: the AR part gives this object its Light, which the tests read back.
            root.AddChild("Directional Light");
            root.AddChild("Canvas");
            AddAugmentedReality(e, root);
        });
        engine().LoadScene(1);
        StepFrames(1);
    }
    // Members of this class are destroyed before those of the base, so the engine is reset here,
    // while the attached `ar` still exists.
    ~StorySceneARTest() override { engine_.reset(); }

    SceneObject& Find(const char* path) {
        SceneObject* o = engine().FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Opens the menu and presses one of its items, as the traveller would.
    void PressInMenu(const std::string& item) {
        ASSERT_TRUE(Press("Canvas/MenuButton"));
        ASSERT_TRUE(Object("Canvas/Menu").ShownSelf());
        ASSERT_TRUE(Press("Canvas/Menu/" + item));
        EXPECT_FALSE(Object("Canvas/Menu").ShownSelf()) << "an item closes the menu";
    }
    XRSurfaceController& Ground() { return Find("Ground").RequireComponent<XRSurfaceController>(); }
    // The touch lasts exactly one frame. Clearing it runs no further frame, so Began, Moved and
    // Ended sent by successive calls fall on adjacent frames and read as one drag.
    void Tap(glm::vec2 at, TouchPhase phase) {
        engine().Touches().SetTouches({{0, at, {}, phase}});
        StepFrames(1);
        engine().Touches().Clear();
    }
    // Uses the camera's pose at the moment of the call. The camera moves with the recording, so
    // project again for each tap instead of keeping an old result.
    glm::vec2 ScreenOf(glm::vec3 p) {
        return glm::vec2(Find("Main Camera").RequireComponent<Camera>().WorldToScreenPoint(p));
    }

    SimulatedAREngine ar;
};

TEST_F(StorySceneARTest, GroundAppearsOnTheFloorAndTheLightFollowsTheEstimate) {
    EXPECT_TRUE(Ground().Hidden());
    // The index is evaluated only when the check fails, which means the list has at least one
    // entry.
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty()) << log().Messages(LogLevel::Error)[0];
    StepSeconds(1.5);
    EXPECT_FALSE(Ground().Hidden());
    EXPECT_NEAR(Find("Ground").WorldPosition().y, -1.2f, 1e-4);
    EXPECT_NEAR(Find("Story Object").WorldPosition().y, -1.2f, 1e-4);
    // The camera follows the recorded pose: pitched down about 20 degrees.
    EXPECT_NEAR(Find("Main Camera").WorldEuler().x, 20.0f, 3.5f);
    const XRLightEstimate estimate = ar.GetLightEstimate();
    // Intensity is the estimated exposure plus one, so an exposure of -0.25 gives 0.75. The
    // ambient intensity below follows the same rule.
    EXPECT_NEAR(Find("Directional Light").RequireComponent<Light>().intensity,
                estimate.exposure + 1, 0.02);
    EXPECT_NEAR(engine().Lighting().ambientIntensity, estimate.exposure + 1, 0.02);
    EXPECT_LT(engine().Lighting().ambientColor.b, 1.0f);  // warmer than 6600 K
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(StorySceneARTest, TapsPlaceOnTheGroundAndTheStoryObjectCanBeDraggedAndBroughtBack) {
    StepSeconds(3);
    Tap(ScreenOf({0.2f, -1.2f, 1.0f}), TouchPhase::Began);
    SceneObject* placed = engine().FindObject("Placed Object");
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->WorldPosition().y, -1.195f, 1e-3);  // flat, just above the ground
    EXPECT_TRUE(placed->ShownSelf());
    // A tap above the horizon meets no ground: its marker would hang in the air.
    const auto& place = Find("Placement").RequireComponent<PlaceObject>();
    Tap(ScreenOf({0.0f, 0.3f, 3.0f}), TouchPhase::Began);
    // The second tap still counts as a placement; only its marker stays hidden.
    ASSERT_EQ(place.PlacedCount(), 2);
    EXPECT_FALSE(place.LastPlaced()->ShownSelf());

    SceneObject& story = Find("Story Object");
    // Aims 0.5 above the object's origin, which lies on the floor, so that the touch meets its
    // body.
    Tap(ScreenOf(story.WorldPosition() + glm::vec3(0, 0.5f, 0)), TouchPhase::Began);
    ASSERT_TRUE(story.RequireComponent<DragAlongSurface>().Holding());
    Tap(ScreenOf({-0.3f, -1.2f, 1.2f}), TouchPhase::Moved);
    EXPECT_NEAR(story.WorldPosition().x, -0.3f, 0.05);
    EXPECT_NEAR(story.WorldPosition().y, -1.2f, 1e-4);
    Tap(ScreenOf({-0.3f, -1.2f, 1.2f}), TouchPhase::Ended);

    PressInMenu("RelocateButton");
    StepFrames(1);
    const glm::vec3 camera = Find("Main Camera").WorldPosition();
    EXPECT_NEAR(story.WorldPosition().x, camera.x, 0.01);
    // Relocating brings the object under the camera's x and 0.01 above the floor: -1.2 + 0.01 =
    // -1.19.
    EXPECT_NEAR(story.WorldPosition().y, -1.19f, 1e-3);
    PressInMenu("RotateButton");
    StepFrames(1);
    EXPECT_NEAR(story.WorldEuler().x, 0.0f, 1e-3);
}

TEST_F(StorySceneARTest, PictureAndDiagnostics) {
    StepSeconds(6.5);
    // The status text is kept up to date even while its panel is hidden, as the check on the panel
    // below shows.
    EXPECT_EQ(Find("Canvas/Diagnostics/ImageStatus").RequireComponent<TextLabel>().text,
              "Image Detection found 1 of 1\nStoryPicture\n");
    EXPECT_NEAR(
        glm::distance(Find("Story Picture Anchor").WorldPosition(), glm::vec3(0.3f, -1.199f, 1.2f)),
        0, 1e-4);
    EXPECT_FALSE(Find("Canvas/Diagnostics").ShownSelf());
    EXPECT_EQ(engine().FindObject("World Point"), nullptr);

    PressInMenu("DiagnosticsButton");
    StepFrames(2);
    EXPECT_TRUE(Find("Canvas/Diagnostics").ShownSelf());
    EXPECT_FALSE(Find("World Points").RequireComponent<WorldPointsRenderer>().Markers().empty());
    EXPECT_EQ(Find("Ground").RequireComponent<MeshVisualizer>().Lines().size(), 5u);
    EXPECT_EQ(Find("Canvas/Diagnostics/SurfaceStatus").RequireComponent<TextLabel>().text,
              "Surface 0 Vertical /1 Total");

    PressInMenu("DiagnosticsButton");
    StepFrames(1);
    // Turning diagnostics off disables the renderers of any markers that remain, so the check is
    // on each renderer and not on an empty list.
    for (const auto& m : Find("World Points").RequireComponent<WorldPointsRenderer>().Markers()) {
        EXPECT_FALSE(m.renderer->Enabled());
    }
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(StorySceneARTest, SwitchedOffEngineFreezesGroundAndLight) {
    ar.SetDisabled(true);
    // Read after the constructor's first frame. The two seconds that follow exceed the 1.5 in
    // which the first test finds the ground, and exact equality shows that no estimate was applied
    // meanwhile.
    const float ambient = engine().Lighting().ambientIntensity;
    StepSeconds(2);
    EXPECT_TRUE(Ground().Hidden());
    EXPECT_FALSE(Ground().SurfaceFound());
    EXPECT_EQ(engine().Lighting().ambientIntensity, ambient);
}

}  // namespace
}  // namespace wf::test
