#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/AtomicFile.h"
#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/StillFrameCapture.h"
#include "platform/Engine.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

class DesktopGalleryTest : public SceneFixture {
  protected:
    DesktopGalleryTest() : gallery(temp_.Path() + "/Pictures") {
        LocalDateTime when;
        // Still 4 March in UTC, already 5 March in the device's zone.
        ParseIsoDateTime("2021-03-05T00:30:00+02:00", when);
        clock_.Set(when);
        engine().GetServices().gallery = &gallery;
        engine().GetServices().frameCapture = &capture;
        gallery.FinishedSaving().Add([this] { ++notifications; });
    }
    ~DesktopGalleryTest() override { engine_.reset(); }

    std::vector<std::string> Album() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(gallery.AlbumFolder("Way Fable"), ec)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    DesktopGallery gallery;
    StillFrameCapture capture{StillFrameCapture::Solid(3, 2, 255, 0, 0)};
    int notifications = 0;
};

TEST_F(DesktopGalleryTest, WritesANumberedDatedPngAndReportsWhenComplete) {
    // A picture whose bottom row is red and top row blue: the file must start at the top.
    auto picture = std::make_shared<Picture>();
    picture->width = 1;
    picture->height = 2;
    picture->format = PixelFormat::RGB24;
    picture->bytes = {255, 0, 0, 0, 0, 255};
    capture.SetStill(picture);
    gallery.Save(engine(), "Wayfable", "Way Fable", true);
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(Album().empty());
    StepFrames(1);
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(Album(), std::vector<std::string>{"Wayfable_1_05-03-21.png"});
    EXPECT_EQ(prefs_.GetString(DesktopGallery::CounterKey("Wayfable")), "1");

    std::ifstream in(gallery.SavedFiles()[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto decoded = ContentResources::DecodePicture(bytes, "shot");
    ASSERT_EQ(decoded->width, 1);
    ASSERT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->Pixel(0, 0)[0], 255);  // bottom row red
    EXPECT_EQ(decoded->Pixel(0, 1)[2], 255);  // top row blue
}

TEST_F(DesktopGalleryTest, TheCounterSurvivesAndNoPictureIsWrittenOver) {
    prefs_.SetString(DesktopGallery::CounterKey("Wayfable"), "11");
    gallery.Save(engine(), "Wayfable", "Way Fable", false);
    StepFrames(1);
    // A picture with the next number already there (the counter was reset elsewhere).
    std::ofstream(gallery.AlbumFolder("Way Fable") + "/Wayfable_13_05-03-21.png") << "kept";
    gallery.Save(engine(), "Wayfable", "Way Fable", false);
    StepFrames(1);
    EXPECT_EQ(Album(),
              (std::vector<std::string>{"Wayfable_12_05-03-21.png", "Wayfable_13_05-03-21.png",
                                        "Wayfable_14_05-03-21.png"}));
    EXPECT_EQ(notifications, 0);  // not asked for
    EXPECT_EQ(prefs_.GetString(DesktopGallery::CounterKey("Wayfable")), "14");
}

TEST_F(DesktopGalleryTest, FailuresAreLoggedWithoutANotification) {
    // The album folder cannot be made: a file stands where DCIM should be.
    std::filesystem::create_directories(gallery.PicturesRoot());
    std::ofstream(gallery.PicturesRoot() + "/DCIM") << "in the way";
    prefs_.SetString(DesktopGallery::CounterKey("Wayfable"), "4");
    gallery.Save(engine(), "Wayfable", "Way Fable", true);
    StepFrames(1);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(prefs_.GetString(DesktopGallery::CounterKey("Wayfable")), "4")
        << "a picture that was not written uses no number";

    capture.SetStill(nullptr);
    EXPECT_THROW(gallery.Save(engine(), "Wayfable", "Way Fable", true), PlatformError);
    EXPECT_THROW(gallery.Save(engine(), "Wayfable", "../Elsewhere", true), PlatformError);
}

// A counter that is no count of pictures (at the largest 64-bit number it overflowed on the
// next photo) is a warning, and numbering goes on from the album's own files.
TEST_F(DesktopGalleryTest, ACounterPastAnyCountStartsAgainFromTheAlbum) {
    std::filesystem::create_directories(gallery.AlbumFolder("Way Fable"));
    std::ofstream(gallery.AlbumFolder("Way Fable") + "/Wayfable_1_05-03-21.png") << "kept";
    for (const char* stored : {"9223372036854775807", "-3", "12abc"}) {
        SCOPED_TRACE(stored);
        log().Clear();
        prefs_.SetString(DesktopGallery::CounterKey("Wayfable"), stored);
        gallery.Save(engine(), "Wayfable", "Way Fable", false);
        StepFrames(1);
        ASSERT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
        EXPECT_NE(log().Messages(LogLevel::Warning)[0].find("not a count of pictures"),
                  std::string::npos);
        EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    }
    EXPECT_EQ(gallery.Pictures("Way Fable"),
              (std::vector<std::string>{"Wayfable_1_05-03-21.png", "Wayfable_2_05-03-21.png",
                                        "Wayfable_3_05-03-21.png", "Wayfable_4_05-03-21.png"}));
    EXPECT_EQ(prefs_.GetString(DesktopGallery::CounterKey("Wayfable")), "4");
}

// Two shots in one frame get two numbers; a shot taken right before the app ends is
// written as the engine ends, not dropped.
TEST_F(DesktopGalleryTest, EveryShotTakenIsWrittenUnderItsOwnNumber) {
    gallery.Save(engine(), "Wayfable", "Way Fable", true);
    gallery.Save(engine(), "Wayfable", "Way Fable", true);
    StepFrames(1);
    gallery.Save(engine(), "Wayfable", "Way Fable", true);
    engine_.reset();
    EXPECT_EQ(gallery.Pictures("Way Fable"),
              (std::vector<std::string>{"Wayfable_1_05-03-21.png", "Wayfable_2_05-03-21.png",
                                        "Wayfable_3_05-03-21.png"}));
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(prefs_.GetString(DesktopGallery::CounterKey("Wayfable")), "3");
}

// The album lists only complete pictures; what a crashed save left is removed at start.
TEST_F(DesktopGalleryTest, TheAlbumListsOnlyCompletePictures) {
    const std::string album = gallery.AlbumFolder("Way Fable");
    std::filesystem::create_directories(album);
    for (const char* name : {"Wayfable_1_05-03-21.png", ".Wayfable_2_05-03-21.png.tmp2147483646",
                             "Wayfable_3_05-03-21.png.tmp2147483646", "notes.txt"}) {
        std::ofstream(album + "/" + name) << "x";
    }
    EXPECT_EQ(gallery.Pictures("Way Fable"), std::vector<std::string>{"Wayfable_1_05-03-21.png"});
    EXPECT_EQ(gallery.RemoveStaleTemporaries("Way Fable"), 2u);
    EXPECT_EQ(Album(), (std::vector<std::string>{"Wayfable_1_05-03-21.png", "notes.txt"}));
}

// Only what holds a picture is listed: a pipe, a folder, a link to a device or to a
// folder never is, however it is named; a link to a picture is.
TEST_F(DesktopGalleryTest, TheAlbumListsRegularPicturesOnly) {
    namespace fs = std::filesystem;
    const std::string album = gallery.AlbumFolder("Way Fable");
    fs::create_directories(album + "/folder.png");
    const std::string png = DesktopGallery::EncodePng(*capture.CaptureFrame());
    for (const char* name : {"Wayfable_1_05-03-21.png", "Wayfable_4_05-03-21.png"}) {
        std::ofstream(album + "/" + name, std::ios::binary) << png;
    }
    ASSERT_EQ(::mkfifo((album + "/pipe.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", album + "/zero.png");
    fs::create_symlink(album + "/folder.png", album + "/folder-link.png");
    fs::create_symlink(album + "/missing.png", album + "/dangling.png");
    fs::create_symlink("Wayfable_1_05-03-21.png", album + "/Wayfable_2_05-03-21.png");
    EXPECT_EQ(gallery.Pictures("Way Fable"),
              (std::vector<std::string>{"Wayfable_1_05-03-21.png", "Wayfable_2_05-03-21.png",
                                        "Wayfable_4_05-03-21.png"}));
    // What is listed reads as the picture it is.
    for (const std::string& name : gallery.Pictures("Way Fable")) {
        EXPECT_EQ(ReadWholeFile(album + "/" + name), png) << name;
    }
}

// Each pixel format comes back from the file as it went in, rows in their order (an opaque
// picture is written without its alpha, and reads as opaque).
TEST(DesktopGalleryPng, EveryFormatRoundTrips) {
    const struct {
        PixelFormat format;
        bool opaque;
    } cases[] = {{PixelFormat::RGB24, false},
                 {PixelFormat::RGBA32, false},
                 {PixelFormat::RGBA32, true},
                 {PixelFormat::Gray8, false}};
    for (const auto& [format, opaque] : cases) {
        auto picture = std::make_shared<Picture>();
        picture->width = 5;
        picture->height = 3;
        picture->format = format;
        for (size_t i = 0; i < picture->RowBytes() * 3; ++i) {
            const bool alpha = format == PixelFormat::RGBA32 && i % 4 == 3;
            picture->bytes.push_back(alpha && opaque ? 255 : static_cast<uint8_t>(i * 37 + 11));
        }
        const auto decoded =
            ContentResources::DecodePicture(DesktopGallery::EncodePng(*picture), "shot");
        ASSERT_EQ(decoded->width, 5);
        ASSERT_EQ(decoded->height, 3);
        const int channels = BytesPerPixel(format);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                for (int c = 0; c < std::min(channels, BytesPerPixel(decoded->format)); ++c) {
                    EXPECT_EQ(decoded->Pixel(x, y)[c], picture->Pixel(x, y)[c])
                        << BytesPerPixel(format) << " bytes a pixel, opaque " << opaque << ", at "
                        << x << ", " << y;
                }
            }
        }
    }
    Picture empty;
    EXPECT_THROW(DesktopGallery::EncodePng(empty), PlatformError);
}

// With threads, the picture is encoded off the engine's thread, and the save still
// completes in the frame after the shot.
class RecordingGallery : public DesktopGallery {
  public:
    using DesktopGallery::DesktopGallery;
    mutable std::thread::id encodedOn;

  protected:
    std::string Encode(const Picture& picture) const override {
        encodedOn = std::this_thread::get_id();
        return DesktopGallery::Encode(picture);
    }
};

TEST_F(DesktopGalleryTest, TheEncodingRunsOffTheEnginesThread) {
    RecordingGallery recording(temp_.Path() + "/Other");
    engine().GetServices().gallery = &recording;
    recording.Save(engine(), "Wayfable", "Way Fable", false);
    StepFrames(1);
    EXPECT_EQ(recording.Pictures("Way Fable"), std::vector<std::string>{"Wayfable_1_05-03-21.png"});
    if (kThreadsAvailable) {
        EXPECT_NE(recording.encodedOn, std::this_thread::get_id());
    } else {
        EXPECT_EQ(recording.encodedOn, std::this_thread::get_id());
    }
    engine_.reset();  // before the gallery it saved for
}

TEST(DesktopGalleryNames, FileNamesAndPicturesRoot) {
    EXPECT_EQ(DesktopGallery::FileName("Wayfable", 12, 5, 3, 2021), "Wayfable_12_05-03-21.png");
    EXPECT_EQ(DesktopGallery::FileName("Wayfable", 1, 31, 12, 2100), "Wayfable_1_31-12-00.png");
    EXPECT_FALSE(DesktopGallery::DefaultPicturesRoot().empty());
}

}  // namespace
}  // namespace wf
