/*
 * Checks that the AR camera and light components copy the engine's pose and light estimate into
 * the scene, and keep the last good values when an answer is unusable. Most tests set a field of
 * the fake engine, step a frame and read the scene back. The colour curve is called directly
 * without a scene, and the last test builds a bare engine to see what the components do with no AR
 * session.
 */
#include "ar/XRCameraController.h"
#include "ar/XRLightController.h"
#include "platform/Light.h"
#include "platform/Rotation.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

TEST(TempToColorTest, CurveFitValues) {
    struct Case {
        float kelvin;
        glm::vec3 rgb255;
    };
    // The expected colours are on a 0 to 255 scale. Zero and a negative temperature give the same
    // yellow, and the 6500 and 6600 rows show blue reaching its ceiling of 255.
    const Case cases[] = {
        {0, {255, 255, 0}},          {-500, {255, 255, 0}},
        {1000, {255, 67.92f, 0}},    {6500, {255, 254.11f, 250.04f}},
        {6600, {255, 251.66f, 255}}, {10000, {201.70f, 218.07f, 255}},
        {1500, {255, 108.25f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kelvin);
        const glm::vec4 color = XRLightController::tempToColor(c.kelvin);
        // The function returns channels from 0 to 1, so they are scaled up first. The tolerance of
        // 0.01 is then about 0.00004 in the returned value.
        EXPECT_NEAR(color.r * 255, c.rgb255.r, 0.01);
        EXPECT_NEAR(color.g * 255, c.rgb255.g, 0.01);
        EXPECT_NEAR(color.b * 255, c.rgb255.b, 0.01);
        EXPECT_EQ(color.a, 1.0f);
    }
    // Despite its name, trunc limits a value to 0 to 255 and keeps its fraction: 12.5 stays 12.5.
    EXPECT_EQ(XRLightController::trunc(-3.0), 0.0f);
    EXPECT_EQ(XRLightController::trunc(300.0), 255.0f);
    EXPECT_EQ(XRLightController::trunc(12.5), 12.5f);
}

class CameraControllerTest : public ARFixture {};

TEST_F(CameraControllerTest, SetsUpTheCameraThenFollowsThePose) {
    // The pose must be set before the component is added, because adding it to a shown object
    // already calls SetupCamera.
    cameraObject->SetWorldPosition({1, 1.6f, 2});
    cameraObject->SetLocalEuler({10, 20, 0});
    const glm::quat start = cameraObject->WorldRotation();
    cameraObject->AddComponent<XRCameraController>();
    // Set up when enabled, with the camera and its pose of that moment.
    EXPECT_EQ(xr.setupCalls, 1);
    EXPECT_EQ(xr.setupCamera, cameraObject->GetComponent<Camera>());
    EXPECT_EQ(xr.setupPose.position, glm::vec3(1, 1.6f, 2));
    EXPECT_FLOAT_EQ(xr.setupScale, XRCameraController::METERS_SCALE);

    // Before tracking starts the engine reports the set-up pose: the camera stays.
    StepFrames(3);
    EXPECT_EQ(cameraObject->WorldPosition(), glm::vec3(1, 1.6f, 2));
    // The dot product of two unit quaternions is 1 when they are equal, which allows for rounding
    // that an exact comparison would not.
    EXPECT_NEAR(glm::dot(cameraObject->WorldRotation(), start), 1.0f, 1e-6);

    xr.trackedPose = XRPose{{3, 1.2f, -1}, EulerToQuat({0, 90, 0})};
    StepFrames(1);
    EXPECT_EQ(cameraObject->WorldPosition(), glm::vec3(3, 1.2f, -1));
    EXPECT_NEAR(cameraObject->WorldEuler().y, 90.0f, 1e-3);
    // Following a pose must not set the camera up again.
    EXPECT_EQ(xr.setupCalls, 1);
}

TEST_F(CameraControllerTest, APoseThatIsNotANumberIsIgnored) {
    cameraObject->AddComponent<XRCameraController>();
    // A good pose away from the origin comes first, so that keeping it can be told from falling
    // back to zero.
    xr.trackedPose = XRPose{{1, 2, 3}, EulerToQuat({0, 45, 0})};
    StepFrames(1);
    // Both halves are unusable: the position holds a NaN and the all-zero quaternion is no
    // rotation.
    xr.trackedPose = XRPose{{std::nanf(""), 0, 0}, glm::quat(0, 0, 0, 0)};
    StepFrames(1);
    EXPECT_EQ(cameraObject->WorldPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(cameraObject->WorldEuler().y, 45.0f, 1e-3);
}

TEST_F(CameraControllerTest, ScaleGoesToTheEngineAndReenablingSetsUpAgain) {
    SceneObject& cam = MakeObject("Other Camera");
    // Hidden first, so that the scale is in place before the set-up call that Show triggers.
    cam.SetShown(false);
    auto& controller = cam.AddComponent<XRCameraController>();
    controller.scale = XRCameraController::FEET_SCALE;
    cam.Show();
    EXPECT_FLOAT_EQ(xr.setupScale, 3.28084f);
    cam.Hide();
    cam.Show();
    // One call for each Show. The fixture's own camera has no controller and adds none.
    EXPECT_EQ(xr.setupCalls, 2);
}

class LightControllerTest : public ARFixture {
  protected:
    LightControllerTest() {
        SceneObject& sun = MakeObject("Directional Light");
        light = &sun.AddComponent<Light>();
        sun.SetLocalEuler({50, 30, 0});
        sun.AddComponent<XRLightController>();
    }
    Light* light = nullptr;
};

TEST_F(LightControllerTest, FollowsTheEstimateButNotTheDirection) {
    const glm::quat direction = light->Owner().WorldRotation();
    light->color = {0.9f, 0.8f, 0.7f, 1};
    // The expected intensity is one plus the first value: 0 gives 1, 0.5 gives 1.5. The second
    // value is the colour temperature.
    xr.light = {0.0f, 6500.0f};
    StepFrames(1);
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);
    EXPECT_FLOAT_EQ(engine().Lighting().ambientIntensity, 1.0f);
    EXPECT_EQ(engine().Lighting().ambientColor, XRLightController::tempToColor(6500));

    xr.light = {0.5f, 3000.0f};
    StepFrames(1);
    EXPECT_FLOAT_EQ(light->intensity, 1.5f);
    EXPECT_FLOAT_EQ(light->colorTemperature, 3000.0f);
    EXPECT_FLOAT_EQ(engine().Lighting().ambientIntensity, 1.5f);
    EXPECT_EQ(engine().Lighting().ambientColor, XRLightController::tempToColor(3000));
    EXPECT_EQ(light->Owner().WorldRotation(), direction);
    // The temperature goes to its own field and to the ambient colour; the light's own colour is
    // left as the test set it.
    EXPECT_EQ(light->color, glm::vec4(0.9f, 0.8f, 0.7f, 1));

    // Switched off: the light and ambient stay as they were.
    xr.disabled = true;
    xr.light = {2.0f, 9000.0f};
    StepFrames(1);
    EXPECT_FLOAT_EQ(light->intensity, 1.5f);
    EXPECT_FLOAT_EQ(engine().Lighting().ambientIntensity, 1.5f);
}

TEST_F(LightControllerTest, ABrokenEstimateKeepsTheLastGoodLight) {
    xr.light = {0.2f, 5000.0f};
    StepFrames(1);
    xr.light = {std::nanf(""), 5000.0f};
    StepFrames(1);
    // Still 1 + 0.2 from the frame before. A NaN let through would fail this comparison, since NaN
    // equals nothing.
    EXPECT_FLOAT_EQ(light->intensity, 1.2f);
    EXPECT_FLOAT_EQ(engine().Lighting().ambientIntensity, 1.2f);
}

TEST(ARSessionTest, MissingEngineIsReportedNotCrashed) {
    // A bare engine is used because the fixture would create the tagged session object.
    Engine engine;
    // No object tagged "XRController": the components log and then do nothing.
    SceneObject& cam = engine.SceneRoot().AddChild("Camera");
    cam.AddComponent<Camera>();
    cam.AddComponent<XRCameraController>();
    cam.AddComponent<XRLightController>();
    engine.Step(1.0 / 30);
    engine.Step(1.0 / 30);
    EXPECT_TRUE(engine.GetLog().Contains(
        LogLevel::Error, "There is no AR engine: no object is tagged \"XRController\""));
    EXPECT_EQ(cam.WorldPosition(), glm::vec3(0));
}

}  // namespace
}  // namespace wf::test
