/*
 * Follows a picture from its conversion to RGB bytes, through the single hand-over to the engine,
 * to the status text and the callbacks for detected targets. The controller and the target
 * component are filled while their objects are hidden, because showing them runs the set-up that
 * reads those settings. After that each frame works from the fake's current target list, so a test
 * changes the list and steps.
 */
#include "ar/XRDetectionImage.h"
#include "ar/XRImageDetectionController.h"
#include "ar/XRImageDetectionTargetController.h"
#include "platform/Rotation.h"
#include "tests/ar/ARFixture.h"

namespace wf::test {
namespace {

PicturePtr MakePicture(std::string name, PixelFormat format, int w = 2, int h = 2) {
    auto p = std::make_shared<Picture>();
    p->name = std::move(name);
    p->width = w;
    p->height = h;
    p->format = format;
    const int bpp = BytesPerPixel(format);
    for (int i = 0; i < w * h * bpp; ++i) {
        // The bytes run 1, 8, 15, 22 and so on, so a dropped, repeated or swapped channel changes
        // the result.
        p->bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    }
    return p;
}

XRDetectedImageTarget Detected(std::string name, glm::vec3 position = glm::vec3(0)) {
    XRDetectedImageTarget t;
    // Targets share one id, so the tests with two of them can only tell them apart by name.
    t.id = 1;
    t.name = std::move(name);
    t.position = position;
    t.rotation = EulerToQuat({90, 0, 0});
    t.trackingState = XRDetectedImageTarget::TrackingState::LAST_KNOWN_POSE;
    return t;
}

TEST(FromDetectionTextureTest, RgbIsHandedOverAsItIsOthersAreConverted) {
    const auto rgb = MakePicture("rgb", PixelFormat::RGB24, 3, 2);
    const auto image = XRDetectionImage::FromDetectionTexture({rgb, 0.25f});
    EXPECT_EQ(image.widthInPixels, 3);
    EXPECT_EQ(image.heightInPixels, 2);
    EXPECT_FLOAT_EQ(image.targetWidthInMeters, 0.25f);
    EXPECT_EQ(image.encoding, XRDetectionImage::Encoding::RGB24_INVERTED_Y);
    // Three pixels of three bytes make a row of 9 bytes, 18 in all. Equality shows that the rows
    // are neither padded nor reordered.
    EXPECT_EQ(image.imageData, rgb->bytes);

    const auto rgba = MakePicture("rgba", PixelFormat::RGBA32, 2, 1);  // bytes 1,8,15,22 | 29,...
    const auto converted = XRDetectionImage::FromDetectionTexture({rgba, 1});
    // The fourth byte of each pixel, 22 and 50, is dropped and the other three keep their order.
    EXPECT_EQ(converted.imageData, (std::vector<uint8_t>{1, 8, 15, 29, 36, 43}));

    const auto gray = MakePicture("gray", PixelFormat::Gray8, 2, 1);
    // Each gray byte is repeated for red, green and blue: 1 becomes 1, 1, 1.
    EXPECT_EQ(XRDetectionImage::FromDetectionTexture({gray, 1}).imageData,
              (std::vector<uint8_t>{1, 1, 1, 8, 8, 8}));
}

TEST(FromDetectionTextureTest, PicturesThatCannotBeReadAreRefused) {
    auto shortPicture = std::make_shared<Picture>(*MakePicture("short", PixelFormat::RGB24));
    // A 2 by 2 picture with three bytes a pixel needs 12 bytes, so 5 contradict its stated size.
    shortPicture->bytes.resize(5);
    EXPECT_THROW(XRDetectionImage::FromDetectionTexture({shortPicture, 1}), PlatformError);
    EXPECT_THROW(XRDetectionImage::FromDetectionTexture({nullptr, 1}), PlatformError);
}

class ImageDetectionTest : public ARFixture {
  protected:
    XRImageDetectionController& MakeController(std::vector<PicturePtr> pictures) {
        SceneObject& o = MakeObject("Image Targets");
        o.SetShown(false);  // fill the settings before the hooks run
        auto& c = o.AddComponent<XRImageDetectionController>();
        for (auto& p : pictures) {
            c.detectionTextures.push_back({p, 0.2f});
        }
        label = &MakeObject("Status").AddComponent<TextLabel>();
        // The label has to be linked before Show, like the pictures.
        c.statusText = *label;
        o.Show();
        return c;
    }
    TextLabel* label = nullptr;
};

TEST_F(ImageDetectionTest, StatusTextCountsAndNamesTheDetectedTargets) {
    MakeController(
        {MakePicture("Poster", PixelFormat::RGB24), MakePicture("Map", PixelFormat::RGBA32)});
    xr.targets = {Detected("Map")};
    StepFrames(1);
    // The count is followed by one name on each line, and only the detected picture is named.
    EXPECT_EQ(label->text, "Image Detection found 1 of 2\nMap\n");
    ASSERT_EQ(xr.imageCalls, 1);
    EXPECT_EQ(xr.images.size(), 2u);
    // The picture is 2 by 2, so 16 bytes of RGBA become 12.
    EXPECT_EQ(xr.images.at("Map").imageData.size(), 12u);  // converted to three bytes a pixel
    StepFrames(2);
    EXPECT_EQ(xr.imageCalls, 1);  // handed over once
}

TEST_F(ImageDetectionTest, NoPicturesMeansNoImagesForTheEngine) {
    MakeController({});
    xr.targets = {Detected("Unknown")};
    StepFrames(1);
    EXPECT_EQ(xr.imageCalls, 0);
    // The first number is the length of the engine's list and the second the number of configured
    // pictures, so 1 of 0 is possible. A name that matches no picture is still shown.
    EXPECT_EQ(label->text, "Image Detection found 1 of 0\nUnknown\n");
    xr.targets.clear();
    StepFrames(1);
    EXPECT_EQ(label->text, "Image Detection found 0 of 0\n");
}

TEST_F(ImageDetectionTest, DuplicateNamesStopTheSetUp) {
    MakeController(
        {MakePicture("Poster", PixelFormat::RGB24), MakePicture("Poster", PixelFormat::RGB24)});
    StepFrames(1);
    // Names are the keys of the image map, so two equal ones cannot both be kept. The whole
    // hand-over is dropped, not just the second picture.
    EXPECT_EQ(xr.imageCalls, 0);
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log().Messages(LogLevel::Error)[0].find("\"Poster\""), std::string::npos);
}

TEST_F(ImageDetectionTest, TargetFollowsItsPictureOnEveryFrameItIsListed) {
    const auto poster = MakePicture("Poster", PixelFormat::RGB24);
    auto& controller = MakeController({poster});
    SceneObject& anchor = MakeObject("Anchor");
    // Hidden until the controller, the picture and both listeners are set, since the target
    // registers with the controller when shown.
    anchor.SetShown(false);
    auto& target = anchor.AddComponent<XRImageDetectionTargetController>();
    target.controller = controller;
    target.targetTexture = poster;
    int calls = 0;
    target.onImageTargetDetected.Add(target, &XRImageDetectionTargetController::MoveToTarget);
    // A second listener on the same event counts the calls, and shows that both listeners run.
    target.onImageTargetDetected.Add([&calls](XRDetectedImageTarget) { ++calls; });
    anchor.Show();

    // The second target has no callback. Its far position would show up on the anchor if targets
    // were mixed up.
    xr.targets = {Detected("Poster", {1, 2, 3}), Detected("Other", {9, 9, 9})};
    StepFrames(1);
    EXPECT_EQ(anchor.WorldPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(anchor.WorldEuler().x, 90.0f, 1e-3);
    xr.targets = {Detected("Poster", {1, 2, 4})};  // last known pose still passes
    StepFrames(1);
    EXPECT_EQ(anchor.WorldPosition(), glm::vec3(1, 2, 4));
    xr.targets.clear();
    StepFrames(1);
    // Three frames were stepped but the last had an empty list, so the callback ran twice.
    EXPECT_EQ(calls, 2);
}

TEST_F(ImageDetectionTest, RegistrationErrors) {
    const auto poster = MakePicture("Poster", PixelFormat::RGB24);
    auto& controller = MakeController({poster});
    SceneObject& a = MakeObject("Unlinked");
    // The object is shown and its controller is never set, which must be reported instead of
    // failing the test.
    a.AddComponent<XRImageDetectionTargetController>().targetTexture = poster;
    StepFrames(1);
    EXPECT_TRUE(
        log().Contains(LogLevel::Error, "You have to select an XRImageDetectionController"));

    int first = 0;
    int second = 0;
    OnImageTargetDetected e1;
    e1.Add([&first](XRDetectedImageTarget) { ++first; });
    OnImageTargetDetected e2;
    e2.Add([&second](XRDetectedImageTarget) { ++second; });
    controller.SetCallbackOnTarget("Poster", e1);
    // The second registration under the same name is refused and the first stays in force, as the
    // counters below confirm.
    controller.SetCallbackOnTarget("Poster", e2);
    EXPECT_TRUE(log().Contains(LogLevel::Error,
                               "A callback is already registered for the image target \"Poster\""));
    xr.targets = {Detected("Poster")};
    StepFrames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace wf::test
