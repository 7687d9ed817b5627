#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/SettingsFile.h"
#include "ar/XRSurfaceController.h"
#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/SilentAudioOutput.h"
#include "backends/SimulatedAREngine.h"
#include "backends/StillFrameCapture.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Dropdown.h"
#include "platform/LipSync.h"
#include "platform/TextLabel.h"
#include "playback/CharactersManager.h"
#include "scenes/NarrationControls.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryContent.h"
#include "scenes/StoryHints.h"
#include "tests/scenes/StoryFixture.h"

namespace wf::test {
namespace {

// The story scene's selection and playback parts on the shipped content (narration
// clips, sentence files, subtitle lists), opened for one story as the carrier brings it.
class StoryScenePlaybackTest : public StoryFixture {
  protected:
    StoryScenePlaybackTest() {
        engine().GetServices().audio = &audio;
        engine().GetServices().gallery = &gallery;
        engine().GetServices().frameCapture = &capture;
        // The shipped characters are read once for every test: decoding their clips is
        // most of a scene's load.
        static const StoryContent content = StoryContent::Read(content_.get());
        engine().RegisterScene(1, "Story", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddStorySelection(e, root, content);
            AddPlayback(e, root, content);
        });
        // The same with the AR part before the playback, as the app builds it.
        engine().RegisterScene(2, "Story with AR", [](Engine& e, SceneObject& root) {
            root.AddChild("AR Session").SetTag("XRController");
            root.AddChild("Main Camera").SetTag("MainCamera");
            root.AddChild("Directional Light");
            root.AddChild("Canvas");
            AddStorySelection(e, root, content);
            AddAugmentedReality(e, root);
            AddPlayback(e, root, content);
        });
    }
    ~StoryScenePlaybackTest() override { engine_.reset(); }

    void Open(const std::string& storyId) {
        CarryStory(storyId);
        engine().LoadScene(1);
        StepFrames(1);
    }
    // Opens the menu and presses one of its items.
    bool PressInMenu(const std::string& item) {
        return Press("Canvas/MenuButton") && Press("Canvas/Menu/" + item);
    }
    bool Shown(const std::string& path) { return Object(path).ShownInHierarchy(); }
    // The scene with its AR part, replaying the built-in recording.
    void OpenWithAR(const std::string& storyId) {
        ar.LoadBuiltIn();
        ar.Attach(engine());
        engine().Touches().screenSize = {720, 1280};
        CarryStory(storyId);
        engine().LoadScene(2);
        StepFrames(1);
    }

    SilentAudioOutput audio;
    DesktopGallery gallery{temp_.Path() + "/Pictures"};
    StillFrameCapture capture{StillFrameCapture::Solid(8, 6, 200, 100, 50)};
    SimulatedAREngine ar;
};

TEST_F(StoryScenePlaybackTest, TheBarHoldsTheStorysOwnCharacterByName) {
    // Overrides the English set by the base fixture, and comes before Open so that the scene is
    // built with Italian.
    prefs_.SetString("Language", "it");
    Open("ROM01");
    // Controls only for the story's character, named as its file names it.
    std::vector<std::string> slots;
    for (const auto& child : Object("Canvas/Characters").Children()) {
        if (child->ShownSelf()) {
            slots.push_back(child->Name());
        }
    }
    EXPECT_EQ(slots, std::vector<std::string>{"ROM"});
    EXPECT_EQ(Text("Canvas/Characters/ROM/Talk/Label"), "\xE2\x96\xB6  Marco");
    EXPECT_FALSE(Shown("Canvas/Characters/ROM/Stop"));
    // Every character of the content has a manager entry and a hidden figure.
    const auto& manager = Object("CharactersManager").RequireComponent<CharactersManager>();
    // The manager knows the six characters of the content even though the bar offers only Marco.
    ASSERT_EQ(manager.characters.size(), 6u);
    for (const char* id : {"LIS", "POR", "ROM", "PAR", "MAD", "EVR"}) {
        EXPECT_NE(engine().FindObject(std::string("Characters/") + id + "/Mouth"), nullptr) << id;
    }
    // The captions and hint in the language of the moment; the dropdowns start there too.
    EXPECT_EQ(Text("Canvas/AudioLanguage/Caption"), "Narrazione");
    EXPECT_EQ(Text("Canvas/SubsLanguage/Caption"), "Sottotitoli");
    EXPECT_EQ(Text("Canvas/Hint"), "Tocca \xE2\x96\xB6 per ascoltare la storia.");
    EXPECT_EQ(Object("Canvas/SubsLanguage").RequireComponent<Dropdown>().SelectedText(),
              "Italiano");
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(StoryScenePlaybackTest, LabelsFollowALanguageChangeWithinAFrame) {
    Open("LIS03");
    EXPECT_EQ(Text("Canvas/AudioLanguage/Caption"), "Narration");
    // The change arrives through the settings file and not through prefs_, and the running scene
    // has to notice it by the next frame.
    files_.WriteText(SettingsFile::PathIn(files_), R"({"Language":"pt"})");
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/AudioLanguage/Caption"), "Narração");
    // The caption is translated, but the character's name stays as its file gives it.
    EXPECT_EQ(Text("Canvas/Characters/LIS/Talk/Label"), "\xE2\x96\xB6  Vasco");
    // Labels that were hidden follow as soon as they show.
    ASSERT_TRUE(Press("Canvas/MenuButton"));
    // The label was hidden when the language changed, so it gets one frame after the menu opens to
    // catch up.
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/Menu/Countdown/Label"), "Contagem decrescente");
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/StoryCard/Description/TalkButtons/MoreAbout/Label"),
              "Mais sobre este lugar");
}

TEST_F(StoryScenePlaybackTest, TalkPlaysTheNarrationAndTheControlTurnsToStop) {
    Open("LIS03");
    ASSERT_TRUE(Press("Canvas/Characters/LIS/Talk"));
    EXPECT_EQ(audio.PlayingClips(), std::vector<std::string>{"LIS_en"});
    SceneObject& model = Object("Characters/LIS");
    EXPECT_TRUE(model.ShownSelf());
    EXPECT_EQ(model.RequireComponent<Animator>().LastTrigger(), "isTalking");
    EXPECT_TRUE(Shown("Canvas/Subtitles"));
    EXPECT_EQ(Text("Canvas/Subtitles"), "Ahoy, traveller! I am Vasco, an old sailor of Lisbon.");
    EXPECT_FALSE(Shown("Canvas/Characters/LIS/Talk"));
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Stop"));
    EXPECT_FALSE(Shown("Canvas/Hint")) << "the hint gives way to the subtitles";

    // The mouth follows the narration's loudness.
    float widest = 0.0f;
    // The opening rises and falls with the sound, so the test keeps the widest value over 60
    // frames and does not rely on a single one.
    for (int f = 0; f < 60; ++f) {
        StepFrames(1);
        widest = std::max(widest, model.RequireComponent<LipSync>().Opening());
    }
    EXPECT_GT(widest, 0.2f);
    // Moves on far enough for the second sentence to replace the first.
    StepSeconds(4.5);
    EXPECT_EQ(Text("Canvas/Subtitles"), "From this river the caravels sailed to unknown seas.");

    ASSERT_TRUE(Press("Canvas/Characters/LIS/Stop"));
    EXPECT_TRUE(audio.PlayingClips().empty());
    // Stopping sends the figure its own trigger, the counterpart of the isTalking sent at the
    // start.
    EXPECT_EQ(model.RequireComponent<Animator>().LastTrigger(), "stopTalking");
    EXPECT_FALSE(Shown("Canvas/Subtitles"));
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Talk"));
    EXPECT_FALSE(Shown("Canvas/Characters/LIS/Stop"));
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

// A narration that plays out stops as its control would stop it.
TEST_F(StoryScenePlaybackTest, ANarrationThatEndsTurnsItsControlBack) {
    Open("LIS03");
    ASSERT_TRUE(Press("Canvas/Characters/LIS/Talk"));
    // The clip is reached through the manager's AudioSource, which exists only during a narration,
    // so its length must be read after Talk and before the end.
    const double length =
        Object("CharactersManager").RequireComponent<AudioSource>().clip->Length();
    // The two steps bracket the end: for a clip of 18 seconds the checks fall at 17.5, still
    // talking, and at 18.5, stopped.
    StepSeconds(length - 0.5);
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Stop"));
    EXPECT_TRUE(Shown("Canvas/Subtitles"));
    StepSeconds(1.0);
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Talk"));
    EXPECT_FALSE(Shown("Canvas/Subtitles"));
    EXPECT_EQ(Object("Characters/LIS").RequireComponent<Animator>().LastTrigger(), "stopTalking");
    // The source is removed when the narration ends, not just silenced.
    EXPECT_EQ(Object("CharactersManager").GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(StoryScenePlaybackTest, TheAudioSlotChoosesTheNarrationLanguage) {
    Open("PAR01");
    // The lists order their languages differently: French is entry 3 for the narration and entry 2
    // for the subtitles. An index from one dropdown cannot be used for another.
    Object("Canvas/AudioLanguage").RequireComponent<Dropdown>().Pick(3);
    Object("Canvas/SubsLanguage").RequireComponent<Dropdown>().Pick(2);
    ASSERT_TRUE(Press("Canvas/Characters/PAR/Talk"));
    EXPECT_EQ(audio.PlayingClips(), std::vector<std::string>{"PAR_fr"});
    EXPECT_EQ(Text("Canvas/Subtitles"),
              "Bonjour ! Je suis Juliette, et je peins la lumière de Paris.");
    const AudioSource* source =
        engine().FindObject("CharactersManager")->GetComponent<AudioSource>();
    // Stops the test before the source is dereferenced below.
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(source->clip->Length(), 18.0, 0.05);
    // The guided tour follows the subtitle language (the tour lists French fourth).
    EXPECT_EQ(Object("Canvas/Tour/Language").RequireComponent<Dropdown>().SelectedIndex(), 3);
}

TEST_F(StoryScenePlaybackTest, HideAndShowTheControls) {
    Open("LIS03");
    ASSERT_TRUE(Press("Canvas/Characters/LIS/Talk"));
    ASSERT_TRUE(PressInMenu("HideControls"));
    // ShownSelf is used because the three parts must be switched off themselves; a hidden parent
    // would not be enough.
    for (const char* part : {"Element", "Stop", "Talk"}) {
        EXPECT_FALSE(Object(std::string("Canvas/Characters/LIS/") + part).ShownSelf()) << part;
    }
    EXPECT_FALSE(Shown("Canvas/Subtitles"));
    // The text is cleared as well, so no old sentence is left behind when the controls return.
    EXPECT_EQ(Text("Canvas/Subtitles"), "");
    EXPECT_FALSE(Shown("Canvas/Menu/HideControls"));

    ASSERT_TRUE(PressInMenu("ShowControls"));
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Element"));
    // Hiding the controls does not end the narration, so showing them again must bring back Stop
    // and not Talk.
    EXPECT_TRUE(Shown("Canvas/Characters/LIS/Stop")) << "Vasco is still talking";
    EXPECT_FALSE(Shown("Canvas/Characters/LIS/Talk"));
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

// The photo keeps the whole interface out of the picture, and leaves the timed effects
// running: their sequences live outside the interface it hides.
TEST_F(StoryScenePlaybackTest, ThePhotoLeavesTheWholeInterfaceOutAndTheEffectsRunning) {
    Open("LIS03");
    ASSERT_TRUE(PressInMenu("Countdown"));
    EXPECT_EQ(Text("Canvas/CountdownPanel/Counter"), "5");
    // Starts as true so that the check below also fails if the capture callback does not run.
    bool interfaceShown = true;
    // Runs at the moment the picture is taken, the one time at which the canvas has to be hidden.
    capture.onCapture = [&] { interfaceShown = Object("Canvas").ShownInHierarchy(); };
    ASSERT_TRUE(Press("Canvas/Screenshot"));
    EXPECT_FALSE(interfaceShown);
    // The interface is already back when the press returns, before another frame has run.
    EXPECT_TRUE(Shown("Canvas/Screenshot"));
    // The picture is saved only by the following frame, so the gallery is checked after it.
    StepFrames(1);
    ASSERT_EQ(gallery.SavedFiles().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(gallery.SavedFiles()[0]));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "screenshot finished saving"));
    // The counter went on through the photo: after 1.1 seconds it has dropped from 5 to 4, and
    // after a further 4.1, 5.2 in total, the panel is gone.
    StepSeconds(1.1);
    EXPECT_EQ(Text("Canvas/CountdownPanel/Counter"), "4");
    StepSeconds(4.1);
    EXPECT_FALSE(Shown("Canvas/CountdownPanel"));
}

TEST_F(StoryScenePlaybackTest, TimelineAndGuidedTourShowTheirLines) {
    Open("LIS03");
    EXPECT_EQ(Text("Canvas/TimelineSubtitle"), "Welcome to the story.");
    StepSeconds(3.9);
    EXPECT_EQ(Text("Canvas/TimelineSubtitle"), "Welcome to the story.");
    StepSeconds(0.2);
    EXPECT_EQ(Text("Canvas/TimelineSubtitle"), "") << "the steps are the hint's, not timed";

    // The menu offers the one tour control that applies.
    const auto offers = [this] {
        return std::pair(Object("Canvas/Menu/TourOn").ShownSelf(),
                         Object("Canvas/Menu/TourOff").ShownSelf());
    };
    EXPECT_EQ(offers(), std::pair(true, false));
    ASSERT_TRUE(PressInMenu("TourOn"));
    EXPECT_EQ(offers(), std::pair(false, true));
    StepSeconds(1.1);
    EXPECT_EQ(Text("Canvas/Tour/Box"), "Look around you.");
    ASSERT_TRUE(PressInMenu("TourOff"));
    EXPECT_FALSE(Shown("Canvas/Tour/Box"));
    EXPECT_EQ(offers(), std::pair(true, false));
    EXPECT_FALSE(Shown("Canvas/Spinner")) << "gone after 3 seconds";

    // A tour that ends after its last line offers to start again.
    ASSERT_TRUE(PressInMenu("TourOn"));
    EXPECT_FALSE(PressInMenu("TourOn")) << "hidden while the tour runs";
    StepSeconds(13);
    EXPECT_FALSE(Shown("Canvas/Tour/Box"));
    EXPECT_EQ(offers(), std::pair(true, false));
}

TEST_F(StoryScenePlaybackTest, TheCardOpensItsDescriptionWithALinkAboutThePlace) {
    Open("LIS03");
    EXPECT_FALSE(Shown("Canvas/StoryCard/Description"));
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    EXPECT_TRUE(Shown("Canvas/StoryCard/Description"));
    EXPECT_EQ(Text("Canvas/StoryCard/Toggle/Label"), "\xE2\x96\xB4");
    ASSERT_TRUE(Press("Canvas/StoryCard/Description/TalkButtons/MoreAbout"));
    // links_ records the address the control asked for, which lets the test check it.
    ASSERT_EQ(links_.opened.size(), 1u);
    // The place's name is percent-encoded as UTF-8: a space becomes %20 and the letter ç becomes
    // the two bytes %C3%A7.
    EXPECT_EQ(links_.opened[0],
              "https://en.wikipedia.org/w/index.php?search=Pra%C3%A7a%20do%20Com%C3%A9rcio");
    // The same control closes the description again.
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    EXPECT_FALSE(Shown("Canvas/StoryCard/Description"));
}

// The hint follows the traveller through the built-in AR recording: it asks for the ground
// until the floor is found (after a second), for a tap until one places the story, for ▶
// until a narration starts, and then goes. No amount of waiting moves it on.
TEST_F(StoryScenePlaybackTest, TheHintFollowsGroundPlacementAndNarration) {
    OpenWithAR("LIS03");
    const auto& hints = Object("Effects").RequireComponent<StoryHints>();
    const auto& ground = Object("Ground").RequireComponent<XRSurfaceController>();

    EXPECT_EQ(hints.CurrentStep(), StoryHints::Step::Ground);
    EXPECT_EQ(Text("Canvas/Hint"), "Point the camera at the ground.");
    StepFrames(10);
    ASSERT_FALSE(ground.SurfaceReady()) << "the recording finds the floor after a second";
    EXPECT_EQ(Text("Canvas/Hint"), "Point the camera at the ground.");

    // Ground found: the next step, and it stays however long the traveller waits.
    int frames = 0;
    while (!ground.SurfaceReady() && frames++ < 300) {
        StepFrames(1);
    }
    ASSERT_TRUE(ground.SurfaceReady());
    EXPECT_EQ(hints.CurrentStep(), StoryHints::Step::Place);
    EXPECT_EQ(Text("Canvas/Hint"), "Tap to place the story.");
    StepSeconds(20);
    EXPECT_EQ(Text("Canvas/Hint"), "Tap to place the story.");
    EXPECT_TRUE(Shown("Canvas/Hint"));

    // A tap on the ground places the story; the language still follows the settings.
    const auto& camera = Object("Main Camera").RequireComponent<Camera>();
    const glm::vec2 floor = glm::vec2(camera.WorldToScreenPoint({0.2f, -1.2f, 1.0f}));
    engine().Touches().SetTouches({{0, floor, {}, TouchPhase::Began}});
    StepFrames(1);
    engine().Touches().Clear();
    EXPECT_EQ(hints.CurrentStep(), StoryHints::Step::Listen);
    EXPECT_EQ(Text("Canvas/Hint"), "Tap \xE2\x96\xB6 to hear the story.");
    files_.WriteText(SettingsFile::PathIn(files_), R"({"Language":"fr"})");
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/Hint"), "Touchez \xE2\x96\xB6 pour écouter l'histoire.");

    // The narration starts: the hint gives way and does not come back when it stops.
    ASSERT_TRUE(Press("Canvas/Characters/LIS/Talk"));
    EXPECT_EQ(hints.CurrentStep(), StoryHints::Step::Done);
    EXPECT_FALSE(Shown("Canvas/Hint"));
    ASSERT_TRUE(Press("Canvas/Characters/LIS/Stop"));
    StepSeconds(5);
    EXPECT_FALSE(Shown("Canvas/Hint"));
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

// Steps are passed in the order the traveller does them, not the order they were asked
// for: a tap before the ground is found already places the story, and the ground found
// later does not bring the earlier hint back. A scene without AR starts at ▶.
TEST_F(StoryScenePlaybackTest, HintStepsOnlyMoveOn) {
    OpenWithAR("LIS03");
    engine().Touches().SetTouches({{0, {360, 900}, {}, TouchPhase::Began}});
    StepFrames(1);
    engine().Touches().Clear();
    const auto& hints = Object("Effects").RequireComponent<StoryHints>();
    EXPECT_EQ(hints.CurrentStep(), StoryHints::Step::Listen);
    StepSeconds(3);
    ASSERT_TRUE(Object("Ground").RequireComponent<XRSurfaceController>().SurfaceReady());
    EXPECT_EQ(Text("Canvas/Hint"), "Tap \xE2\x96\xB6 to hear the story.");

    Open("LIS03");  // the scene without AR: nothing to find or place
    EXPECT_EQ(Object("Effects").RequireComponent<StoryHints>().CurrentStep(),
              StoryHints::Step::Listen);
    EXPECT_EQ(Text("Canvas/Hint"), "Tap \xE2\x96\xB6 to hear the story.");
}

}  // namespace
}  // namespace wf::test
