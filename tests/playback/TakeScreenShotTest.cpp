/*
 * Checks that TakeScreenShot hides its assigned objects while the frame is captured, shows them
 * again, and saves a numbered and dated picture in the gallery's album. The fixture supplies a
 * fixed clock, a capture that returns one solid colour, a gallery inside the temporary folder, and
 * five overlay objects. The capture happens within TakeShot, while the log message and the Saved
 * flag follow when a later frame completes the save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/DesktopGallery.h"
#include "backends/StillFrameCapture.h"
#include "playback/TakeScreenShot.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf {
namespace {

using test::PlaybackFixture;

class TakeScreenShotTest : public PlaybackFixture {
  protected:
    TakeScreenShotTest()
        : gallery(temp_.Path() + "/Pictures"), capture(StillFrameCapture::Solid(4, 3, 10, 20, 30)) {
        LocalDateTime when;
        ParseIsoDateTime("2021-03-05T10:00:00+01:00", when);
        // The date becomes part of the file names, so it is fixed to keep them predictable.
        clock_.Set(when);
        engine().GetServices().gallery = &gallery;
        engine().GetServices().frameCapture = &capture;
        for (int k = 1; k <= 5; ++k) {
            objects.push_back(&MakeObject("Overlay" + std::to_string(k)));
        }
        shot = &MakeObject("Shot").AddComponent<TakeScreenShot>();
        StepFrames(1);
    }
    // The services hold the addresses of `gallery` and `capture`, and members of this class are
    // destroyed before the base destructor runs. Resetting the engine here ends it while both
    // still exist.
    ~TakeScreenShotTest() override { engine_.reset(); }

    std::vector<std::string> AlbumFiles() {
        std::vector<std::string> names;
        const auto folder = gallery.AlbumFolder("Way Fable");
        if (std::filesystem::exists(folder)) {
            for (const auto& e : std::filesystem::directory_iterator(folder)) {
                names.push_back(e.path().filename().string());
            }
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    DesktopGallery gallery;
    StillFrameCapture capture;
    std::vector<SceneObject*> objects;
    TakeScreenShot* shot = nullptr;
};

TEST_F(TakeScreenShotTest, OnlyTheSetObjectsAreHiddenForTheCaptureAndShownAgain) {
    shot->transparent1 = *objects[0];
    shot->transparent4 = *objects[3];
    objects[1]->Hide();  // not a field: stays as it is
    std::vector<bool> shownAtCapture;
    // Runs in the middle of TakeShot, the only moment at which the objects' hidden state can be
    // seen.
    capture.onCapture = [&] {
        for (auto* o : objects) {
            shownAtCapture.push_back(o->ShownSelf());
        }
    };
    shot->TakeShot();
    // Objects 0 and 3 are hidden by the shot, object 1 was hidden by the test, and 2 and 4 stay
    // visible.
    EXPECT_EQ(shownAtCapture, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_TRUE(objects[0]->ShownSelf());
    EXPECT_TRUE(objects[3]->ShownSelf());
    EXPECT_FALSE(objects[1]->ShownSelf());
}

TEST_F(TakeScreenShotTest, PicturesAreNumberedAndDatedInTheAlbumAndEachIsReported) {
    shot->TakeShot();  // no object set: it only saves
    shot->TakeShot();
    EXPECT_EQ(capture.CaptureCount(), 2);
    // The files may already be written by the save's worker; the save completes a frame later.
    EXPECT_EQ(log().Count(LogLevel::Info, "screenshot finished saving"), 0u);
    EXPECT_FALSE(shot->Saved());
    StepFrames(1);
    // The number rises with each shot, and the date is written day, month, two-digit year: 5 March
    // 2021 gives 05-03-21.
    EXPECT_EQ(AlbumFiles(),
              (std::vector<std::string>{"Wayfable_1_05-03-21.png", "Wayfable_2_05-03-21.png"}));
    EXPECT_EQ(log().Count(LogLevel::Info, "screenshot finished saving"), 2u);
    EXPECT_TRUE(shot->Saved());
    EXPECT_EQ(gallery.AlbumFolder("Way Fable"), temp_.Path() + "/Pictures/DCIM/Way Fable");
}

TEST_F(TakeScreenShotTest, WithoutAGalleryTheObjectsStillComeBack) {
    engine().GetServices().gallery = nullptr;
    shot->transparent2 = *objects[1];
    // Guard turns the failure of the save into a single log entry, so the test can go on to check
    // that the object was shown again.
    engine().Guard([&] { shot->TakeShot(); });
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(objects[1]->ShownSelf());
}

}  // namespace
}  // namespace wf
