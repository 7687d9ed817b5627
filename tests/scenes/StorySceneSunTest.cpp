#include <gtest/gtest.h>

#include <cmath>

#include "backends/SimulatedAREngine.h"
#include "platform/Light.h"
#include "platform/Rotation.h"
#include "scenes/SceneParts.h"
#include "sun/SunlightController.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// The story scene's skeleton with its AR part and its sun part, in the order of the
// story scene: the AR part gives the light its Light, its starting rotation and the light
// estimate, the sun part turns it.
class StorySceneSunTest : public SceneFixture {
  protected:
    StorySceneSunTest() {
        LocalDateTime morning;
        ParseIsoDateTime("2020-06-21T07:00:00+01:00", morning);
        clock_.Set(morning);
        location_.position = {38.7f, -9.1f};
        compass_.heading = 90.0f;
        ar.LoadBuiltIn();
        ar.Attach(engine());
        engine().RegisterScene(1, "Story", [](Engine& e, SceneObject& root) {
            root.AddChild("AR Session").SetTag("XRController");
            root.AddChild("Main Camera").SetTag("MainCamera");
            root.AddChild("Directional Light");
            root.AddChild("Canvas");
            AddAugmentedReality(e, root);
            AddSunlight(e, root);
        });
    }
    ~StorySceneSunTest() override { engine_.reset(); }

    void Load() {
        engine().LoadScene(1);
        StepFrames(1);
    }
    SceneObject& Light() {
        SceneObject* o = engine().FindObject("Directional Light");
        EXPECT_NE(o, nullptr);
        return *o;
    }

    SimulatedAREngine ar;
};

TEST_F(StorySceneSunTest, TheLightShinesFromTheMorningSunAndKeepsTheEstimatedIntensity) {
    Load();
    SunlightController& sun = Light().RequireComponent<SunlightController>();
    EXPECT_EQ(sun.shadowRefreshSeconds, 60);
    EXPECT_EQ(sun.initialNorthOffset, 90.0f);
    EXPECT_NEAR(sun.sunAltitude, 7.448, 0.002);
    EXPECT_NEAR(sun.sunAzimuth, 65.844, 0.002);

    // The phone faced east; the sun stands 24 degrees north of east, low: the light
    // comes from ahead and a little to the left, and shines back toward the viewer.
    const glm::vec3 shines = Forward(Light().WorldRotation());
    EXPECT_NEAR(shines.y, -std::sin(glm::radians(7.448f)), 1e-3f);
    EXPECT_LT(shines.z, -0.85f);
    EXPECT_GT(shines.x, 0.35f);

    StepSeconds(2);
    const XRLightEstimate estimate = ar.GetLightEstimate();
    EXPECT_NEAR(Light().RequireComponent<wf::Light>().intensity, estimate.exposure + 1, 0.02);
    EXPECT_NEAR(Forward(Light().WorldRotation()).y, shines.y, 1e-6f) << "direction untouched";

    // A minute later the sun has climbed.
    StepSeconds(59);
    EXPECT_LT(Forward(Light().WorldRotation()).y, shines.y);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(StorySceneSunTest, WithoutAPositionTheLightKeepsTheScenesRotation) {
    location_.startupDelaySeconds = 1000.0;
    Load();
    StepSeconds(11);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Location Service Initialization Timed Out"));
    const glm::quat scene = EulerToQuat({50.0f, -30.0f, 0.0f});
    EXPECT_NEAR(std::abs(glm::dot(Light().WorldRotation(), scene)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace wf::test
