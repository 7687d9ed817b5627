#include <memory>

#include "ar/SurfaceVisualizer.h"
#include "ar/WorldPointsRenderer.h"
#include "ar/XRCameraController.h"
#include "ar/XRImageDetectionController.h"
#include "ar/XRLightController.h"
#include "ar/XRSurfaceController.h"
#include "platform/Light.h"
#include "platform/Rotation.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

class XREngineRefTest : public ARFixture {
  protected:
    XREngineRefTest() {
        // The engine comes from the host, as in the app, not from the session's field.
        engine().FindWithTag("XRController")->GetComponent<XRSession>()->engine = nullptr;
        Provide(first.get());
    }
    void Provide(XREngine* xr) { engine().ReplaceService<XREngine>(xr); }

    std::unique_ptr<FakeXREngine> first = std::make_unique<FakeXREngine>();
    std::unique_ptr<FakeXREngine> second = std::make_unique<FakeXREngine>();
};

// The host may destroy the AR engine and provide another while the story scene runs; every
// AR component then takes the new one (set up anew) instead of using the freed one.
TEST_F(XREngineRefTest, AReplacedEngineIsFoundAgainAndTheOldOneNeverUsed) {
    cameraObject->AddComponent<XRCameraController>();
    SceneObject& light = MakeObject("Light");
    light.AddComponent<Light>();
    light.AddComponent<XRLightController>();
    MakeObject("Ground").AddComponent<XRSurfaceController>();
    MakeObject("Points").AddComponent<WorldPointsRenderer>();
    MakeObject("Surfaces").AddComponent<SurfaceVisualizer>();
    MakeObject("Images").AddComponent<XRImageDetectionController>();
    StepFrames(2);
    EXPECT_EQ(first->setupCalls, 1);

    second->trackedPose = XRPose{{3, 1.2f, -1}, EulerToQuat({0, 90, 0})};
    second->Offer(Floor(7, -1.0f));
    Provide(second.get());
    first.reset();  // what ASan would catch if any component still held it
    StepFrames(2);
    EXPECT_EQ(second->setupCalls, 1);
    EXPECT_EQ(cameraObject->WorldPosition(), glm::vec3(3, 1.2f, -1));

    // Gone without a successor: the components rest, and the frame goes on.
    Provide(nullptr);
    second.reset();
    StepFrames(2);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty())
        << ::testing::PrintToString(log().Messages(LogLevel::Error));
}

}  // namespace
}  // namespace wf::test
