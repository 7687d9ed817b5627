/*
 * Runs the first-run part of the start scene on a bare canvas and follows a language choice into
 * the cachedinfo.json file, the preferences, and the panels and texts on screen. Tests work the
 * controls and then compare the whole text of the file, so its member order counts too. Loading
 * the scene again stands for a later start of the app, as the file and preferences stay until a
 * test clears them.
 */
#include <gtest/gtest.h>

#include "app/CheckIfOpen.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ScreenService.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

// The start scene's first-run part on its own, driven through its controls as a user
// (or a run script) would.
class FirstRunSceneTest : public test::SceneFixture {
  protected:
    FirstRunSceneTest() {
        engine().RegisterScene(0, "Start", [](Engine& e, SceneObject& root) {
            // The canvas goes in before AddFirstRun, as the controls are looked up below it.
            root.AddChild("Canvas");
            AddFirstRun(e, root);
        });
    }

    void LoadStart() {
        engine().LoadScene(0);
        // The scene needs a frame to come in before its objects are looked up.
        StepFrames(1);
    }
    // Asks for visibility through the parents, so a control inside a hidden panel counts as
    // hidden.
    bool Shown(const std::string& path) { return Object(path).ShownInHierarchy(); }
    // A press in the next frame's input phase; false when the control ignored it.
    bool Pick(int index) {
        bool taken = false;
        Dropdown& dropdown = Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>();
        // The lambda writes to a local by reference, so the frame that runs it must be stepped
        // before this method returns.
        engine().QueueInput([&] { taken = dropdown.Pick(index); });
        StepFrames(1);
        return taken;
    }
    int DropdownIndex() {
        return Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>().SelectedIndex();
    }
    // Reads the file anew at each call, so tests compare what was really saved.
    std::string Settings() { return files_.ReadText(files_.CachePath() + "/cachedinfo.json"); }
};

TEST_F(FirstRunSceneTest, FirstRunAsksForTheLanguageInEnglish) {
    LoadStart();
    // English is stored as the default while SelectedLanguage is still 0, and that is why the
    // language panel shows although a language is set.
    EXPECT_EQ(Settings(), R"({"WatchedTutorial":0,"Language":"en","SelectedLanguage":0})");
    EXPECT_EQ(prefs_.GetString("Language"), "en");
    EXPECT_TRUE(Shown("Canvas/LanguagePanel"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel"));
    EXPECT_EQ(DropdownIndex(), 0);
    EXPECT_EQ(
        Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>().options,
        (std::vector<std::string>{"English", "Português", "Español", "Français", "Italiano"}));
    EXPECT_EQ(Text("Canvas/Title"), "Stories around you");
    EXPECT_EQ(Text("Canvas/LanguagePanel/Prompt"), "Choose your language");
    EXPECT_EQ(screen_.SleepTimeout(), ScreenService::kNeverSleep);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty())
        << "the file exists before the dropdown starts";
}

TEST_F(FirstRunSceneTest, EachLanguageControlSavesItsLanguageAndTheScreenFollows) {
    const struct {
        const char* control;
        const char* code;
        int index;
        const char* title;
        const char* tutorialButton;
    } cases[] = {
        {"English", "en", 0, "Stories around you", "How it works"},
        {"Portuguese", "pt", 1, "Histórias à sua volta", "Como funciona"},
        {"Spanish", "es", 2, "Historias a tu alrededor", "Cómo funciona"},
        {"French", "fr", 3, "Des histoires autour de vous", "Comment ça marche"},
        {"Italian", "it", 4, "Storie intorno a te", "Come funziona"},
    };
    for (const auto& c : cases) {
        // Both stores are emptied for each round. Otherwise the choice of the round before would
        // keep the language panel hidden, and its controls would take no press.
        files_.ClearCache();
        prefs_.Clear();
        LoadStart();
        ASSERT_TRUE(Press(std::string("Canvas/LanguagePanel/") + c.control)) << c.control;
        EXPECT_EQ(Settings(), std::string(R"({"WatchedTutorial":0,"Language":")") + c.code +
                                  R"(","SelectedLanguage":1})");
        EXPECT_EQ(prefs_.GetString("Language"), c.code);
        EXPECT_FALSE(Shown("Canvas/LanguagePanel"));
        EXPECT_TRUE(Shown("Canvas/TutorialPanel"));
        EXPECT_EQ(DropdownIndex(), c.index) << "the dropdown shows the choice at once";
        // The panels and the dropdown are checked right after the press, but the texts are read
        // one frame later.
        StepFrames(1);
        EXPECT_EQ(Text("Canvas/Title"), c.title);
        EXPECT_EQ(Text("Canvas/TutorialButton/Label"), c.tutorialButton);
    }
}

TEST_F(FirstRunSceneTest, TutorialShowsOnceAndALaterStartSkipsTheLanguagePanel) {
    LoadStart();
    ASSERT_TRUE(Press("Canvas/LanguagePanel/French"));
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/TutorialPanel/Close/Label"), "Fermer");
    // This press sets WatchedTutorial to 1 and leaves the panel up until Close is pressed. The
    // same button pressed again then finds the tutorial watched and does not open it.
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    EXPECT_TRUE(Shown("Canvas/TutorialPanel"));
    EXPECT_EQ(Settings(), R"({"WatchedTutorial":1,"Language":"fr","SelectedLanguage":1})");
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel"));
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel")) << "a watched tutorial stays hidden";

    // Nothing is cleared here, so this load meets a chosen language and a watched tutorial.
    LoadStart();
    EXPECT_FALSE(Shown("Canvas/LanguagePanel"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel"));
    EXPECT_EQ(DropdownIndex(), 3);
    EXPECT_EQ(Text("Canvas/Title"), "Des histoires autour de vous");
    EXPECT_FALSE(Press("Canvas/LanguagePanel/English"))
        << "controls of a hidden panel take no press";
}

TEST_F(FirstRunSceneTest, ChangingTheLanguageInTheDropdownAsksAgainOnTheNextStart) {
    LoadStart();
    ASSERT_TRUE(Press("Canvas/LanguagePanel/Portuguese"));
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    // Index 2 is Español in the option order, so the saved code becomes "es".
    ASSERT_TRUE(Pick(2));
    // The dropdown drops both flags from the file instead of setting them to 0. The next start
    // therefore asks for the language again, while the screen is already in Spanish.
    EXPECT_EQ(Settings(), R"({"Language":"es"})");
    EXPECT_EQ(prefs_.GetString("Language"), "es");
    EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");

    LoadStart();
    EXPECT_TRUE(Shown("Canvas/LanguagePanel"));
    EXPECT_EQ(DropdownIndex(), 2);
    EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");
    ASSERT_TRUE(Press("Canvas/LanguagePanel/Italian"));
    EXPECT_TRUE(Shown("Canvas/TutorialPanel")) << "a new choice makes the tutorial due again";
}

}  // namespace
}  // namespace wf
