/*
 * Checks the camera pose, the ground and the light estimate that OrientationTracking derives from
 * the phone's orientation readings and camera pictures. Tables of readings, colours and sizes test
 * the calculations on their own. The scene tests connect the tracker to an XRSession and drive the
 * placing and dragging components with readings and touches. There the order counts: a reading is
 * fed, the engine steps, and then the tracker updates, so a turn takes a second frame to reach the
 * camera.
 */
#include "ar/OrientationTracking.h"

#include <cmath>

#include "ar/DragAlongSurface.h"
#include "ar/PlaceObject.h"
#include "ar/XRCameraController.h"
#include "ar/XRSession.h"
#include "ar/XRSurfaceController.h"
#include "platform/BoxCollider.h"
#include "platform/Layers.h"
#include "platform/MeshCollider.h"
#include "platform/MeshHolder.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

using Sample = OrientationTracking::Sample;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what) {
    // The tolerance bounds the distance between the two points, not each coordinate on its own.
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// An upright phone whose camera faces `heading` degrees clockwise from where alpha is 0.
Sample Upright(double heading, bool absolute = true) {
    // Alpha grows counter-clockwise, so a heading of 90 (east) becomes 270. The fmod turns the 360
    // that heading 0 would give into 0. A beta of 90 is what holds the phone upright.
    return {std::fmod(360.0 - heading, 360.0), 90.0, 0.0, absolute, 0.0};
}

TEST(OrientationTrackingRotation, AnglesAndScreenTurnGiveTheCameraItsViewAndTop) {
    struct Case {
        const char* name;
        // In order: alpha, beta and gamma in degrees, whether the reading is absolute, and the
        // turn of the screen in degrees.
        Sample sample;
        glm::vec3 forward;  // where the camera looks (x east, y up, z north)
        glm::vec3 up;       // the top of the picture
    };
    // About 0.707, the sine and cosine of 45 degrees. A beta of 135 is 45 past upright, so the
    // view points equally north and up.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {"upright, north", {0, 90, 0, true, 0}, {0, 0, 1}, {0, 1, 0}},
        {"upright, turned right to the east", {270, 90, 0, true, 0}, {1, 0, 0}, {0, 1, 0}},
        {"upright, turned left to the west", {90, 90, 0, true, 0}, {-1, 0, 0}, {0, 1, 0}},
        {"flat on its back, top to the north", {0, 0, 0, true, 0}, {0, -1, 0}, {0, 0, 1}},
        {"tilted back to look up", {0, 135, 0, true, 0}, {0, r, r}, {0, r, -r}},
        {"landscape, top to the left", {90, 0, -90, true, 90}, {0, 0, 1}, {0, 1, 0}},
        {"landscape, top to the right (iOS's -90)", {270, 0, 90, true, -90}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Two axes are needed to pin down the rotation. The forward axis alone would miss a roll
        // about the line of sight, which is just what a wrong screen turn produces.
        const glm::quat q = OrientationTracking::DeviceRotation(c.sample);
        ExpectNear(q * glm::vec3(0, 0, 1), c.forward, 1e-4f, std::string(c.name) + " forward");
        ExpectNear(q * glm::vec3(0, 1, 0), c.up, 1e-4f, std::string(c.name) + " up");
    }
}

TEST(OrientationTrackingRotation, ReadingsOutOfRangeOrFromTheOtherSourceAreRefused) {
    OrientationTracking tracking;
    const double nan = std::nan("");
    const double inf = INFINITY;
    // Each row spoils one value: first with NaN or infinity, in the last rows with a finite angle
    // far out of range. No absolute reading has come yet, so the values themselves are the reason
    // for refusal.
    const Sample refused[] = {
        {nan, 90, 0, false, 0}, {0, inf, 0, false, 0},  {0, 90, -inf, false, 0},
        {0, 90, 0, false, nan}, {1e9, 90, 0, false, 0}, {0, -800, 0, false, 0},
    };
    for (const Sample& s : refused) {
        EXPECT_FALSE(tracking.Feed(s)) << s.alpha << " " << s.beta << " " << s.gamma;
    }
    EXPECT_FALSE(tracking.HasReading());
    EXPECT_TRUE(tracking.Feed(Upright(0, false)));
    EXPECT_TRUE(tracking.Feed(Upright(10, true)));
    // Once absolute readings come, the relative ones that still arrive are not mixed in.
    EXPECT_FALSE(tracking.Feed(Upright(50, false)));
    // Two were taken, the relative 0 and the absolute 10. Seven were refused: the six rows of the
    // table and the late relative reading.
    EXPECT_EQ(tracking.Readings(), 2u);
    EXPECT_EQ(tracking.Refused(), std::size(refused) + 1);
}

TEST(OrientationTrackingRotation, AnchorFacesTheSetUpWayAndASourceSwitchKeepsTheView) {
    OrientationTracking tracking;
    // Readings before the set-up: the phone faces east.
    tracking.Feed(Upright(90, false));
    // Readings alone do not start the tracking; the set-up has to say first where the camera
    // stands and which way is ahead.
    EXPECT_FALSE(tracking.Tracking());
    // The set-up rotation is the identity, so the heading of the latest reading, 90, becomes the
    // scene's +z.
    tracking.SetupCamera(nullptr, {1, 2, 3}, glm::quat(1, 0, 0, 0), 1.0f);
    ASSERT_TRUE(tracking.Tracking());
    XRPose pose = tracking.GetCameraPose();
    ExpectNear(pose.position, {1, 2, 3}, 1e-6f, "the position stays at the set-up");
    ExpectNear(pose.rotation * glm::vec3(0, 0, 1), {0, 0, 1}, 1e-4f, "east is the scene's ahead");

    tracking.Feed(Upright(135, false));  // 45 degrees to the right
    pose = tracking.GetCameraPose();
    // 135 less the anchor's 90 is 45, so x and z are equal at about 0.707.
    ExpectNear(pose.rotation * glm::vec3(0, 0, 1), {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 1e-4f,
               "turned right");

    // The compass-based source measures the same pose from 30 degrees elsewhere.
    tracking.Feed(Upright(165, true));
    // The 30 degrees between the last relative reading (135) and this one (165) are the offset of
    // the two sources, not a turn. Counted from 90 + 30 = 120, the phone still faces 45 to the
    // right.
    ExpectNear(tracking.GetCameraPose().rotation * glm::vec3(0, 0, 1),
               {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 1e-4f, "no jump at the switch");
    tracking.Feed(Upright(210, true));  // another 45 to the right
    // 210 less the shifted anchor of 120 is 90, so the camera looks along +x.
    ExpectNear(tracking.GetCameraPose().rotation * glm::vec3(0, 0, 1), {1, 0, 0}, 1e-4f,
               "turning goes on from there");

    // A new set-up anchors where the phone looks now.
    tracking.SetupCamera(nullptr, {0, 0, 0}, glm::quat(1, 0, 0, 0), 1.0f);
    ExpectNear(tracking.GetCameraPose().rotation * glm::vec3(0, 0, 1), {0, 0, 1}, 1e-4f,
               "anchored again");
}

// The story scene's AR components over this engine: the ground once the orientation
// comes, a tap placing a marker on it, and the marker staying in the world as the phone
// turns.
class OrientationSceneTest : public SceneFixture {
  protected:
    // The touch input and the tracker's Update get the same size, so that touch rays and the field
    // of view belong to one screen.
    static constexpr glm::vec2 kScreen{720, 1280};

    OrientationSceneTest() {
        engine().Touches().screenSize = kScreen;
        SceneObject& session = MakeObject("AR Session");
        session.SetTag("XRController");
        // The session keeps a pointer to the fixture's tracker, so the tracker has to outlive the
        // engine.
        session.AddComponent<XRSession>().engine = &tracking;
        SceneObject& cameraObject = MakeObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        camera = &cameraObject.AddComponent<Camera>();
        cameraObject.AddComponent<XRCameraController>();

        SceneObject& groundObject = MakeObject("Ground");
        groundObject.SetLayer(Layers::kSurface);
        groundObject.AddComponent<MeshHolder>();
        groundObject.AddComponent<MeshCollider>();
        ground = &groundObject.AddComponent<XRSurfaceController>();
        ground->deformToSurface = true;
        ground->groundOnly = true;
        // The ground stays unready until there is a surface, which the marker test checks before
        // and after the first reading.
        ground->displayImmediately = false;
        ground->lockToFirstSurface = true;

        place = &MakeObject("Placement").AddComponent<PlaceObject>();
        place->objectScale = 0.1f;
        SceneObject& story = MakeObject("Story Object");
        story.SetWorldPosition({0.0f, -1.6f, 3.0f});
        auto& box = story.AddComponent<BoxCollider>();
        // Centre 0.5 and height 1 make the box reach from the object's origin to 1 above it.
        box.center = {0.0f, 0.5f, 0.0f};
        box.size = {0.6f, 1.0f, 0.6f};
        story.AddComponent<DragAlongSurface>();
        storyObject = &story;
    }
    // C++ destroys the members of this class before those of its base. Without the reset the
    // tracker would be gone while the engine in the base still had a session pointing to it.
    ~OrientationSceneTest() override { engine_.reset(); }

    // Runs one engine frame with the given touch, or with none, and updates the tracker after it.
    // The components therefore work with what the tracker held at the end of the frame before.
    void Frame(std::optional<glm::vec2> touch = std::nullopt,
               TouchPhase phase = TouchPhase::Began) {
        if (touch) {
            engine().Touches().SetTouches({{0, *touch, {}, phase}});
        } else {
            // Takes away the touch of an earlier call, so that a plain Frame() after a tap runs
            // with no finger down.
            engine().Touches().Clear();
        }
        StepFrames(1);
        tracking.Update(engine().GetTime().realTime, kScreen, nullptr);
    }
    void Turn(double heading) {
        tracking.Feed(Upright(heading));
        Frame();
        Frame();  // the camera follows in the frame after the reading
    }

    OrientationTracking tracking;
    Camera* camera = nullptr;
    XRSurfaceController* ground = nullptr;
    PlaceObject* place = nullptr;
    SceneObject* storyObject = nullptr;
};

TEST_F(OrientationSceneTest, APlacedMarkerKeepsItsPlaceInTheWorldAsThePhoneTurns) {
    Frame();
    Frame();
    EXPECT_EQ(tracking.GetActiveSurface(), 0) << "no ground before the first reading";
    EXPECT_FALSE(ground->SurfaceReady());

    Turn(0);
    EXPECT_TRUE(ground->SurfaceReady());
    EXPECT_NEAR(ground->Owner().WorldPosition().y, -OrientationTracking::kEyeHeight, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, 65.0f, 1e-3f) << "portrait picture on a portrait screen";

    // A tap below the middle of the screen meets the ground ahead.
    Frame(glm::vec2(360, 320));
    Frame();
    ASSERT_NE(place->LastPlaced(), nullptr);
    const glm::vec3 marker = place->LastPlaced()->WorldPosition();
    EXPECT_NEAR(marker.y, -OrientationTracking::kEyeHeight, 1e-3f);
    // The tap is 320 pixels below the middle, half the way to the edge. With 65 degrees of view
    // the ray falls by 0.5 * tan(32.5°), about 0.32 per unit ahead, and meets the ground some
    // three eye heights away.
    EXPECT_GT(marker.z, 1.0f);
    EXPECT_NEAR(marker.x, 0.0f, 1e-3f);
    const glm::vec3 atStart = camera->WorldToScreenPoint(marker);
    // Projecting the marker back has to give the tapped pixel, which ties the placing ray and the
    // projection to the same camera.
    EXPECT_NEAR(atStart.x, 360.0f, 0.5f);
    EXPECT_NEAR(atStart.y, 320.0f, 0.5f);

    // Turned 10 degrees right, the marker slides left on the screen; at 90 it has left the
    // view to the left. It stays where it was put.
    Turn(10);
    const glm::vec3 turned = camera->WorldToScreenPoint(marker);
    // The shift is about tan(10°) * 640 / tan(32.5°) = 177 pixels. The marker goes from 360 to
    // about 183, well past the 50 asked for and still on the screen.
    EXPECT_LT(turned.x, atStart.x - 50.0f);
    EXPECT_GT(turned.x, 0.0f);
    EXPECT_GT(turned.z, 0.0f);
    Turn(90);
    const glm::vec3 away = camera->Owner().WorldRotation() * glm::vec3(0, 0, 1);
    ExpectNear(away, {1, 0, 0}, 1e-4f, "the camera looks to the right of where it started");
    const glm::vec3 gone = camera->WorldToScreenPoint(marker);
    // At 90 degrees the marker lies beside the camera with a depth near 0, where rounding decides
    // the sign and x becomes huge or meaningless. Either sign of being out of view is therefore
    // accepted.
    EXPECT_TRUE(gone.x < 0.0f || gone.z <= 0.0f) << gone.x << " " << gone.z;
    ExpectNear(place->LastPlaced()->WorldPosition(), marker, 1e-6f, "the marker's place");
    EXPECT_NEAR(ground->Owner().WorldPosition().y, -OrientationTracking::kEyeHeight, 1e-4f);

    Turn(0);
    const glm::vec3 back = camera->WorldToScreenPoint(marker);
    // Back at the first heading the marker returns to the first pixel, so the turns have left no
    // drift behind.
    EXPECT_NEAR(back.x, atStart.x, 0.5f);
    EXPECT_NEAR(back.y, atStart.y, 0.5f);
}

TEST_F(OrientationSceneTest, TheStoryObjectIsDraggedToWhereTheFingerMeetsTheGround) {
    Turn(10);  // the object a little left of the middle
    const glm::vec3 start = storyObject->WorldPosition();
    // Half a unit above the origin is the middle of the object's box, so the first touch lands on
    // the object.
    const glm::vec3 onScreen = camera->WorldToScreenPoint(start + glm::vec3(0, 0.5f, 0));
    ASSERT_GT(onScreen.x, 0.0f);
    // Screen y counts upwards, so the finger moves right and down, towards ground that is nearer
    // to the camera.
    const glm::vec2 to(onScreen.x + 150.0f, onScreen.y - 200.0f);
    Frame(glm::vec2(onScreen.x, onScreen.y), TouchPhase::Began);
    Frame(to, TouchPhase::Moved);
    Frame(to, TouchPhase::Ended);
    const PhysicsRay ray = camera->ScreenPointToRay(to);
    // The division below needs a ray that points down; one level with the horizon or above it has
    // no point on the ground.
    ASSERT_LT(ray.direction.y, 0.0f);
    // Solves origin.y + t * direction.y = -kEyeHeight for t, which gives the expected point
    // without going through the drag code.
    const glm::vec3 expected =
        ray.PointAt((-OrientationTracking::kEyeHeight - ray.origin.y) / ray.direction.y);
    const glm::vec3 moved = storyObject->WorldPosition();
    EXPECT_NEAR(moved.x, expected.x, 1e-3f);
    EXPECT_NEAR(moved.z, expected.z, 1e-3f);
    EXPECT_NEAR(moved.y, start.y, 1e-6f) << "along the ground";
    EXPECT_GT(glm::length(moved - start), 0.3f);
}

// A camera feed that hands out the same picture and counts the calls.
struct StillFeed : CameraFeed {
    PicturePtr picture;
    // Mutable because CurrentPicture is const in the interface and still has to count.
    mutable int calls = 0;
    PicturePtr CurrentPicture() const override {
        ++calls;
        return picture;
    }
};

PicturePtr Filled(int width, int height, glm::u8vec3 colour,
                  PixelFormat format = PixelFormat::RGBA32) {
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->format = format;
    // Everything starts at 255 and the loop writes three bytes per pixel. In RGBA32 the alpha thus
    // stays opaque, and the same loop serves RGB24, which has no fourth byte.
    picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(height), 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture->Pixel(x, y);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
    return picture;
}

TEST(OrientationTrackingLight, BrightnessAndColourOfThePicture) {
    struct Case {
        const char* name;
        glm::u8vec3 colour;
        float exposure;
        float minKelvin;
        float maxKelvin;
    };
    // A NaN cannot be mistaken for an expected exposure, but it has to be tested with isnan, as it
    // compares unequal even to itself.
    const float kAny = std::nanf("");  // not checked
    const Case cases[] = {
        {"mid grey", {128, 128, 128}, 0.004f, 6400, 6600},
        {"white", {255, 255, 255}, 0.75f, 6400, 6600},
        {"black: no colour", {0, 0, 0}, -0.75f, 6500, 6500},
        {"lamplight", {255, 170, 90}, kAny, 2000, 3500},
        {"shade under a blue sky", {150, 180, 255}, kAny, 9000, 10000},
    };
    for (const Case& c : cases) {
        // The same limits hold for both formats, so an alpha byte counted as colour or a wrong
        // pixel step would show.
        for (PixelFormat format : {PixelFormat::RGBA32, PixelFormat::RGB24}) {
            const auto light = OrientationTracking::MeasureLight(*Filled(40, 30, c.colour, format));
            ASSERT_TRUE(light) << c.name;
            if (!std::isnan(c.exposure)) {
                EXPECT_NEAR(light->exposure, c.exposure, 0.01f) << c.name;
            }
            // For black both limits are 6500, which asks for exactly that value: a picture without
            // light has no tint to measure.
            EXPECT_GE(light->colorTemperature, c.minKelvin) << c.name;
            EXPECT_LE(light->colorTemperature, c.maxKelvin) << c.name;
        }
    }
    // A picture smaller than the grid is still measured; a broken one is not.
    EXPECT_TRUE(OrientationTracking::MeasureLight(*Filled(3, 2, {10, 20, 30})));
    Picture empty;
    EXPECT_FALSE(OrientationTracking::MeasureLight(empty));
    Picture cut = *Filled(8, 8, {10, 20, 30});
    // One byte less than 8 by 8 pixels need. The size has to be checked before the pixels are
    // read, or the last one would reach past the buffer.
    cut.bytes.resize(cut.bytes.size() - 1);
    EXPECT_FALSE(OrientationTracking::MeasureLight(cut));
}

TEST(OrientationTrackingLight, MeasuredAFewTimesASecondAndEasedIn) {
    OrientationTracking tracking;
    StillFeed feed;
    feed.picture = Filled(16, 16, {255, 255, 255});
    tracking.Update(0.0, {720, 1280}, &feed);
    EXPECT_NEAR(tracking.GetLightEstimate().exposure, 0.75f, 1e-4f) << "the first measure as it is";
    EXPECT_EQ(tracking.PictureSize(), glm::vec2(16, 16));
    feed.picture = Filled(16, 16, {0, 0, 0});
    // Frames at 60 a second up to the interval but not including it; none of them may ask the
    // feed.
    for (double t = 1.0 / 60.0; t < OrientationTracking::kLightInterval; t += 1.0 / 60.0) {
        tracking.Update(t, {720, 1280}, &feed);
    }
    EXPECT_EQ(feed.calls, 1) << "not every frame";
    tracking.Update(OrientationTracking::kLightInterval, {720, 1280}, &feed);
    EXPECT_EQ(feed.calls, 2);
    // Black alone would measure -0.75. Half the way there from 0.75 is 0.
    EXPECT_NEAR(tracking.GetLightEstimate().exposure, 0.0f, 1e-4f) << "halfway to the new one";
    // No picture: the last estimate stays, and the next frame asks again.
    feed.picture = nullptr;
    tracking.Update(1.0, {720, 1280}, &feed);
    tracking.Update(1.0 + 1.0 / 60.0, {720, 1280}, &feed);
    // Both updates without a picture asked the feed, making calls 3 and 4 although they are a 60th
    // of a second apart: a missing picture does not start a new interval.
    EXPECT_EQ(feed.calls, 4);
    EXPECT_NEAR(tracking.GetLightEstimate().exposure, 0.0f, 1e-4f);
}

TEST(OrientationTrackingLight, FieldOfViewOfTheShownPartOfThePicture) {
    struct Case {
        glm::vec2 picture;
        glm::vec2 screen;
        float degrees;
    };
    // The result is the vertical angle of the part shown, with 65 degrees along the picture's
    // longer side. On the square screen 720 of the 1280 rows remain, so the angle is 2 * atan(720
    // / 1280 * tan(32.5°)) = 39.43.
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, 65.0f},  // the whole picture
        {{720, 1280}, {390, 844}, 65.0f},     // a taller screen cuts the sides
        {{1280, 720}, {844, 390}, 32.81f},    // a wider one cuts the top and bottom
        {{720, 1280}, {1000, 1000}, 39.43f},  // a portrait picture on a square screen
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(OrientationTracking::ScreenFieldOfView(c.picture, c.screen), c.degrees, 0.01f)
            << c.screen.x << "x" << c.screen.y;
    }
    // A picture without a size has no aspect ratio to divide by, so the full 65 degrees come back.
    EXPECT_EQ(OrientationTracking::ScreenFieldOfView({0, 0}, {390, 844}), 65.0f);
}

}  // namespace
}  // namespace wf::test
