/*
 * Drives the start scene's first run through its controls and checks the panels, the labels, the
 * settings file and the language preference that follow. Choosing a language on the panel writes
 * the settings and makes the tutorial due; changing it in the dropdown rewrites them so that the
 * next start asks again. The same steps are then run on storage that refuses writes, where the
 * choice has to live in memory and a single error is logged. The last fixture adds the layout step
 * and reads the language controls from the top of the screen, to check that the phone's own
 * language leads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/CheckIfOpen.h"
#include "platform/Button.h"
#include "platform/DeviceLocale.h"
#include "platform/Dropdown.h"
#include "platform/PlatformError.h"
#include "platform/ScreenService.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "scenes/SceneLayouts.h"
#include "scenes/SceneParts.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

// The start scene's first-run part on its own, driven through its controls as a user
// (or a run script) would.
class FirstRunSceneTest : public test::SceneFixture {
  protected:
    FirstRunSceneTest() { RegisterStart(); }

    void RegisterStart() {
        engine().RegisterScene(0, "Start", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddFirstRun(e, root);
        });
    }

    // Loading again in the same engine acts as a later start: the scene is built anew while the
    // settings and preferences stay. The one frame lets its components start before a test looks
    // at them.
    void LoadStart() {
        engine().LoadScene(0);
        StepFrames(1);
    }
    bool Shown(const std::string& path) { return Object(path).ShownInHierarchy(); }
    // A press in the next frame's input phase; false when the control ignored it.
    bool Pick(int index) {
        bool taken = false;
        Dropdown& dropdown = Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>();
        // The lambda holds taken and dropdown by reference, so the frame that runs it has to be
        // stepped before this method returns.
        engine().QueueInput([&] { taken = dropdown.Pick(index); });
        StepFrames(1);
        return taken;
    }
    int DropdownIndex() {
        return Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>().SelectedIndex();
    }
    std::string Settings() { return files_.ReadText(files_.CachePath() + "/cachedinfo.json"); }
};

TEST_F(FirstRunSceneTest, FirstRunAsksForTheLanguageInEnglish) {
    LoadStart();
    // The defaults are written before any choice is made. SelectedLanguage 0 means that the user
    // has not chosen yet, which is why the panel shows.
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
        // Both stores are emptied so that each case is a first run; a language left from the case
        // before would skip the panel, and the press would be ignored.
        files_.ClearCache();
        prefs_.Clear();
        LoadStart();
        ASSERT_TRUE(Press(std::string("Canvas/LanguagePanel/") + c.control)) << c.control;
        // SelectedLanguage is a flag and not the dropdown's index: French has index 3 and still
        // saves 1.
        EXPECT_EQ(Settings(), std::string(R"({"WatchedTutorial":0,"Language":")") + c.code +
                                  R"(","SelectedLanguage":1})");
        EXPECT_EQ(prefs_.GetString("Language"), c.code);
        EXPECT_FALSE(Shown("Canvas/LanguagePanel"));
        EXPECT_TRUE(Shown("Canvas/TutorialPanel"));
        EXPECT_EQ(DropdownIndex(), c.index) << "the dropdown shows the choice at once";
        // The dropdown has changed already, but the labels are read one frame later.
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
    // The tutorial panel is already open after the language choice, so this press leaves it open
    // and records it as watched.
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    EXPECT_TRUE(Shown("Canvas/TutorialPanel"));
    EXPECT_EQ(Settings(), R"({"WatchedTutorial":1,"Language":"fr","SelectedLanguage":1})");
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel"));
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    EXPECT_FALSE(Shown("Canvas/TutorialPanel")) << "a watched tutorial stays hidden";

    // A second start with the saved settings: the language is chosen and the tutorial watched, so
    // neither panel shows.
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
    // Index 2 is Español. The dropdown writes a file with the language alone, which drops both the
    // chosen flag and the watched one.
    ASSERT_TRUE(Pick(2));
    EXPECT_EQ(Settings(), R"({"Language":"es"})");
    EXPECT_EQ(prefs_.GetString("Language"), "es");
    EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");

    LoadStart();
    // With no SelectedLanguage in the file the panel asks again, although the language itself is
    // kept and already sets the title and the dropdown.
    EXPECT_TRUE(Shown("Canvas/LanguagePanel"));
    EXPECT_EQ(DropdownIndex(), 2);
    EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");
    ASSERT_TRUE(Press("Canvas/LanguagePanel/Italian"));
    EXPECT_TRUE(Shown("Canvas/TutorialPanel")) << "a new choice makes the tutorial due again";
}

// The tutorial control rewrites the settings file after the dropdown has: the file keeps
// the dropdown's language, so the labels that follow it stay in that language.
TEST_F(FirstRunSceneTest, TheTutorialControlKeepsTheLanguageTheDropdownChose) {
    LoadStart();
    ASSERT_TRUE(Press("Canvas/LanguagePanel/Portuguese"));
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    // The dropdown moves the file from "pt" to "es" behind the tutorial control, which must not
    // write back the "pt" it saw earlier.
    ASSERT_TRUE(Pick(2));
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    StepFrames(1);
    EXPECT_EQ(Settings(), R"({"WatchedTutorial":1,"Language":"es","SelectedLanguage":1})");
    EXPECT_EQ(prefs_.GetString("Language"), "es");
    EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");
    EXPECT_EQ(Text("Canvas/TutorialPanel/Close/Label"), "Cerrar");
}

// A phone's storage that reads what is there and refuses every change with `error`, as a
// full disk (ENOSPC) or a read-only folder (EROFS) does.
class RefusingFileSystem : public FileSystem {
  public:
    // Only a reference is kept, so the real file system has to outlive this one.
    RefusingFileSystem(FileSystem& real, int error) : real_(real), error_(error) {}
    std::string CachePath() const override { return real_.CachePath(); }
    bool Exists(const std::string& path) const override { return real_.Exists(path); }
    std::optional<Stamp> StampOf(const std::string& path) const override {
        return real_.StampOf(path);
    }
    std::string ReadText(const std::string& path) const override { return real_.ReadText(path); }
    std::vector<std::string> List(const std::string& folder) const override {
        return real_.List(folder);
    }
    // The text is ignored and nothing reaches the real files, so a test can look there to see that
    // no write came through.
    void WriteText(const std::string& path, const std::string&) override {
        Refuse("Could not write file \"" + path + "\"");
    }
    void Rename(const std::string& from, const std::string& to) override {
        Refuse("Could not move \"" + from + "\" to \"" + to + "\"");
    }
    void Remove(const std::string& path) override { Refuse("Could not remove \"" + path + "\""); }
    void CreateDirectories(const std::string& path) override {
        Refuse("Could not create folder \"" + path + "\"");
    }

  private:
    // Takes the start of the message and adds the system's own words for the error code. Being
    // noreturn, it tells the compiler that the overrides above do not come back from it.
    [[noreturn]] void Refuse(const std::string& what) const {
        throw PlatformError(what + ": " + std::strerror(error_));
    }
    FileSystem& real_;
    int error_;
};

// The first run on a phone that cannot store the settings, the preference or either:
// the panel shows, the choice works for the rest of the run, and one error says why it
// will not be kept.
class FirstRunOnRefusingStorageTest : public FirstRunSceneTest {
  protected:
    // `filesError` 0 lets the settings file be written; `prefsRefuse` puts the preference
    // file below a regular file, where no write can go.
    void StartPhone(int filesError, bool prefsRefuse) {
        // The old engine goes first, because it was given pointers to the storage objects that are
        // replaced below.
        engine_.reset();
        files_.ClearCache();
        refusing_ = std::make_unique<RefusingFileSystem>(files_, filesError);
        // The temporary stream closes at the end of this statement, so the regular file is in
        // place before any preference path below it is used.
        std::ofstream(temp_.File("plain-file")) << "x";
        prefs_.Clear();
        filePrefs_ = std::make_unique<FilePreferences>(temp_.File("plain-file/preferences.json"));
        // The casts give both arms of each conditional one base pointer type, without which they
        // would not compile. With filesError 0 the refusing file system is built but not handed
        // over.
        engine_ = std::make_unique<Engine>(
            device_.MakeServices(filesError != 0 ? static_cast<FileSystem*>(refusing_.get())
                                                 : static_cast<FileSystem*>(&files_),
                                 prefsRefuse ? static_cast<Preferences*>(filePrefs_.get())
                                             : static_cast<Preferences*>(&prefs_)));
        // The new engine knows no scenes, so the start scene is registered again.
        RegisterStart();
    }
    std::string SettingsPath() const { return files_.CachePath() + "/cachedinfo.json"; }

    std::unique_ptr<RefusingFileSystem> refusing_;
    std::unique_ptr<FilePreferences> filePrefs_;
};

// In the "full" case both stores refuse, yet one error is expected and it names the preference
// file. With a broken settings file both refuse as well, and the settings file is named instead.
TEST_F(FirstRunOnRefusingStorageTest, TheChoiceWorksFromMemoryAndOneErrorNamesTheFile) {
    const struct {
        const char* phone;
        int filesError;
        bool prefsRefuse;
        bool brokenSettings;  // a broken file that cannot even be moved aside
        const char* named;    // the file the error names
    } cases[] = {
        {"full", ENOSPC, true, false, "/plain-file/preferences.json"},
        {"read-only cache folder", EROFS, false, false, "/cachedinfo.json"},
        {"read-only preference file", 0, true, false, "/plain-file/preferences.json"},
        {"read-only with a broken settings file", EROFS, true, true, "/cachedinfo.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        StartPhone(c.filesError, c.prefsRefuse);
        if (c.brokenSettings) {
            // Written through the real files, since the engine's own file system would refuse it,
            // and before the scene loads so that the start meets the broken text.
            files_.WriteText(SettingsPath(), "{broken");
        }
        LoadStart();
        EXPECT_TRUE(Shown("Canvas/LanguagePanel"));
        EXPECT_EQ(Text("Canvas/Title"), "Stories around you");
        ASSERT_TRUE(Press("Canvas/LanguagePanel/French")) << "the panel's controls work";
        StepFrames(1);
        EXPECT_EQ(Text("Canvas/Title"), "Des histoires autour de vous");
        EXPECT_TRUE(Shown("Canvas/TutorialPanel"));
        // Asked of the engine and not of prefs_, because in the cases with prefsRefuse the engine
        // works on filePrefs_.
        EXPECT_EQ(engine().Prefs().GetString("Language"), "fr");
        ASSERT_TRUE(Pick(2));
        EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");
        EXPECT_EQ(engine().Prefs().GetString("Language"), "es");

        // The scene started again in the same run knows the choice.
        LoadStart();
        EXPECT_EQ(Text("Canvas/Title"), "Historias a tu alrededor");
        EXPECT_EQ(DropdownIndex(), 2);

        // Two starts, a press and a pick have all tried to save by now, so a count of one shows
        // that the error is not repeated with each failed write.
        const auto errors = log().Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(errors[0].rfind("The phone's storage cannot be written (", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_TRUE(log().Messages(LogLevel::Warning).empty())
            << testing::PrintToString(log().Messages(LogLevel::Warning));
        if (c.brokenSettings) {
            EXPECT_EQ(files_.ReadText(SettingsPath()), "{broken") << "kept, not replaced";
        } else if (c.filesError != 0) {
            // StartPhone emptied the cache and each write since was refused, so there is no file
            // at all.
            EXPECT_FALSE(files_.Exists(SettingsPath()));
        } else {
            // The pick was the last to write, so the file has the dropdown's short form, and the
            // second start left it alone.
            EXPECT_EQ(Settings(), R"({"Language":"es"})");
        }
    }
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A phone that names its languages, most preferred first.
class FixedLocale : public DeviceLocale {
  public:
    std::vector<std::string> tags;
    std::vector<std::string> PreferredLanguages() const override { return tags; }
};

// The language panel as laid out on the screen, its controls listed from the top.
class LanguagePanelOrderTest : public test::SceneFixture {
  protected:
    LanguagePanelOrderTest() {
        engine().RegisterScene(0, "Start", [](Engine& e, SceneObject& root) {
            root.AddChild("Canvas");
            AddFirstRun(e, root);
            LayOutStartScene(e, root);
        });
    }
    // Gives the control names in the order they appear on the screen. It loads the scene anew on
    // each call, so a locale set just before is the one the layout sees.
    std::vector<std::string> FromTheTop() {
        engine().LoadScene(0);
        StepFrames(1);
        UiLayout layout;
        layout.Compute(engine(), UiLayout::kReferenceSize);
        std::vector<std::pair<float, std::string>> placed;
        for (const char* name : {"English", "Portuguese", "Spanish", "French", "Italian"}) {
            const UiLayout::Node* node =
                layout.Find(&Object(std::string("Canvas/LanguagePanel/") + name));
            // ASSERT_NE cannot be used in a function that returns a value, so the test goes on
            // after a failure and the next line has to guard against null itself.
            EXPECT_NE(node, nullptr) << name;
            // Y grows upwards, so the top edge is negated to make an ascending sort run from the
            // top down: edges at 500 and 400 become -500 and -400, and the higher control comes
            // first.
            placed.emplace_back(node != nullptr ? -node->box.max.y : 0.0f, name);
        }
        // Pairs compare by edge and then by name, so controls at the same height would come out
        // alphabetically.
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> names;
        for (const auto& [top, name] : placed) {
            names.push_back(name);
        }
        return names;
    }
    FixedLocale locale_;
};

TEST_F(LanguagePanelOrderTest, ThePhonesLanguageComesFirstAndTheRestKeepTheirOrder) {
    const std::vector<std::string> usual{"English", "Portuguese", "Spanish", "French", "Italian"};
    // The first tag whose language the app has decides, and its region does not matter: {"de",
    // "it-CH"} passes over German and moves Italian to the front, while the other four keep their
    // order. With no match, or with English first, the usual order stands.
    const struct {
        bool hasLocale;
        std::vector<std::string> tags;
        std::vector<std::string> order;
    } cases[] = {
        {false, {}, usual},
        {true, {}, usual},
        {true, {"de-DE"}, usual},
        {true, {"en-GB"}, usual},
        {true, {"fr-FR", "en"}, {"French", "English", "Portuguese", "Spanish", "Italian"}},
        {true, {"de", "it-CH"}, {"Italian", "English", "Portuguese", "Spanish", "French"}},
    };
    for (const auto& c : cases) {
        locale_.tags = c.tags;
        // A phone without a locale service and one whose service names no languages are separate
        // cases, and both must give the usual order.
        engine().GetServices().locale = c.hasLocale ? &locale_ : nullptr;
        // The tag list may be empty, and front() on an empty vector is undefined, hence the
        // "(none)" label.
        EXPECT_EQ(FromTheTop(), c.order) << (c.tags.empty() ? "(none)" : c.tags.front());
    }
}

}  // namespace
}  // namespace wf
