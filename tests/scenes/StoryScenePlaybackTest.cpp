#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/ContentInstaller.h"
#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/SilentAudioOutput.h"
#include "backends/StillFrameCapture.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/LipSync.h"
#include "platform/TextLabel.h"
#include "playback/CharactersManager.h"
#include "scenes/SceneParts.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// The story scene's skeleton with its selection part and its playback part, on the real
// content: narration clips, sentence files and subtitle lists.
class StoryScenePlaybackTest : public SceneFixture {
  protected:
    StoryScenePlaybackTest()
        : resources(std::string(WF_SOURCE_DIR) + "/content"),
          gallery(temp_.Path() + "/Pictures"),
          capture(StillFrameCapture::Solid(8, 6, 200, 100, 50)) {
        Services& services = engine().GetServices();
        services.resources = &resources;
        services.audio = &audio;
        services.gallery = &gallery;
        services.frameCapture = &capture;
        prefs_.SetString("Language", "en");
        InstallSentenceFiles(resources.Root(), files_);
        engine().RegisterScene(1, "Story", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddStorySelection(e, root);
            AddPlayback(e, root);
        });
        engine().LoadScene(1);
        StepFrames(1);
    }
    ~StoryScenePlaybackTest() override { engine_.reset(); }

    ContentResources resources;
    SilentAudioOutput audio;
    DesktopGallery gallery;
    StillFrameCapture capture;
};

TEST_F(StoryScenePlaybackTest, TheControlsAreWhereScriptsLookForThem) {
    for (const char* path :
         {"CharactersManager", "Canvas/AudioLanguage", "Canvas/SubsLanguage", "Canvas/Subtitles",
          "Canvas/HideControls", "Canvas/Screenshot", "Canvas/Countdown",
          "Canvas/CountdownPanel/Counter", "Canvas/Spinner", "Canvas/Hint", "Canvas/Tour/On",
          "Canvas/Tour/Off", "Canvas/Tour/Box", "Canvas/Tour/Language", "Canvas/TimelineSubtitle",
          "Timeline", "Characters/LIS/Mouth", "Canvas/Characters/Slot0/Talk",
          "Canvas/Characters/Slot8/Stop"}) {
        EXPECT_NE(engine().FindObject(path), nullptr) << path;
    }
    EXPECT_EQ(Text("Canvas/Characters/Slot2/Element"), "ROM");
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(StoryScenePlaybackTest, TalkPlaysTheNarrationAnimatesAndShowsTheSentences) {
    Press("Canvas/Characters/Slot0/Talk");  // LIS
    EXPECT_EQ(audio.PlayingClips(), std::vector<std::string>{"LIS_en"});
    SceneObject& model = Object("Characters/LIS");
    EXPECT_TRUE(model.ShownSelf());
    EXPECT_EQ(model.RequireComponent<Animator>().LastTrigger(), "isTalking");
    EXPECT_TRUE(Object("Canvas/Subtitles").ShownSelf());
    EXPECT_EQ(Text("Canvas/Subtitles"), "Ahoy, traveller! I am Vasco, an old sailor of Lisbon.");

    // The mouth follows the narration's loudness.
    float widest = 0.0f;
    for (int f = 0; f < 60; ++f) {
        StepFrames(1);
        widest = std::max(widest, model.RequireComponent<LipSync>().Opening());
    }
    EXPECT_GT(widest, 0.2f);
    StepSeconds(4.5);
    EXPECT_EQ(Text("Canvas/Subtitles"), "From this river the caravels sailed to unknown seas.");

    Press("Canvas/Characters/Slot0/Stop");
    EXPECT_TRUE(audio.PlayingClips().empty());
    EXPECT_EQ(model.RequireComponent<Animator>().LastTrigger(), "stopTalking");
    EXPECT_FALSE(Object("Canvas/Subtitles").ShownSelf());
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(StoryScenePlaybackTest, TheAudioSlotChoosesTheNarrationLanguage) {
    Object("Canvas/AudioLanguage").RequireComponent<Dropdown>().Pick(3);
    Object("Canvas/SubsLanguage").RequireComponent<Dropdown>().Pick(2);
    Press("Canvas/Characters/Slot3/Talk");  // PAR
    EXPECT_EQ(audio.PlayingClips(), std::vector<std::string>{"PAR_fr"});
    EXPECT_EQ(Text("Canvas/Subtitles"),
              "Bonjour ! Je suis Juliette, et je peins la lumière de Paris.");
    const AudioSource* source =
        engine().FindObject("CharactersManager")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(source->clip->Length(), 18.0, 0.05);
}

TEST_F(StoryScenePlaybackTest, HideControlsHidesEverySlotAndTheSubtitleBox) {
    Press("Canvas/Characters/Slot2/Talk");
    Press("Canvas/HideControls");
    for (int k = 0; k < 9; ++k) {
        const std::string slot = "Canvas/Characters/Slot" + std::to_string(k);
        for (const char* part : {"/Element", "/Stop", "/Talk"}) {
            EXPECT_FALSE(Object(slot + part).ShownSelf()) << slot << part;
        }
    }
    EXPECT_FALSE(Object("Canvas/Subtitles").ShownSelf());
    EXPECT_EQ(Text("Canvas/Subtitles"), "");
}

TEST_F(StoryScenePlaybackTest, TheScreenshotLeavesTheControlsOutAndLandsInTheAlbum) {
    bool controlsShown = true;
    capture.onCapture = [&] { controlsShown = Object("Canvas/Characters").ShownSelf(); };
    Press("Canvas/Screenshot");
    EXPECT_FALSE(controlsShown);
    EXPECT_TRUE(Object("Canvas/Characters").ShownSelf());
    StepFrames(1);
    ASSERT_EQ(gallery.SavedFiles().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(gallery.SavedFiles()[0]));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "screenshot finished saving"));
}

TEST_F(StoryScenePlaybackTest, TimelineRunnerAndCountdownShowTheirLines) {
    EXPECT_EQ(Text("Canvas/TimelineSubtitle"), "Welcome to the story.");
    StepSeconds(3.1);
    EXPECT_EQ(Text("Canvas/TimelineSubtitle"), "Point the camera at the ground.");

    Press("Canvas/Tour/On");
    StepSeconds(1.1);
    EXPECT_EQ(Text("Canvas/Tour/Box"), "Look around you.");
    Press("Canvas/Tour/Off");
    EXPECT_FALSE(Object("Canvas/Tour/Box").ShownSelf());

    Press("Canvas/Countdown");
    EXPECT_TRUE(Object("Canvas/CountdownPanel").ShownSelf());
    EXPECT_EQ(Text("Canvas/CountdownPanel/Counter"), "5");
    StepSeconds(5.1);
    EXPECT_FALSE(Object("Canvas/CountdownPanel").ShownSelf());
    EXPECT_FALSE(Object("Canvas/Spinner").ShownSelf());  // gone after 3 seconds
}

}  // namespace
}  // namespace wf::test
