#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/SimulatedAREngine.h"
#include "catalogue/ScreenAddress.h"
#include "platform/AddressBar.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/UiRect.h"
#include "scenes/AppScenes.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// What a host with addresses is told.
class RecordingAddressBar : public AddressBar {
  public:
    void Show(const std::string& address) override { shown.push_back(address); }
    void Share(const std::string& address, const std::string& title,
               const std::string& copiedNote) override {
        shared.push_back(address + " | " + title + " | " + copiedNote);
    }
    std::vector<std::string> shown;
    std::vector<std::string> shared;
};

// The app's two scenes with the shipped content on a host that has addresses, driven as
// the browser's Back and a shared link drive them.
class SceneAddressTest : public SceneFixture {
  protected:
    SceneAddressTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        engine().GetServices().gallery = &gallery_;
        engine().Touches().screenSize = {720, 1280};
        ar_.LoadBuiltIn();
        ar_.Attach(engine());
        location_.position = {38.7075f, -9.1364f};  // Praça do Comércio, Lisbon
        engine().ProvideService<AddressBar>(&bar_);
        // The story scene reads its content a step a frame, the same in every run.
        engine().SetSteppedLoading(true);
        RegisterAppScenes(engine());
    }
    ~SceneAddressTest() override { engine_.reset(); }

    // Starts the app, picks English on the first-run panel and closes the tutorial.
    void StartInEnglish() {
        engine().LoadScene(0);
        StepFrames(1);
        ASSERT_TRUE(Press("Canvas/LanguagePanel/English"));
        ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
        StepSeconds(1);
    }
    // The host's address changed, as a popstate hands it in.
    void GoTo(const std::string& address) {
        engine().QueueInput(
            [this, address] { engine().FindFirst<ScreenAddress>()->GoTo(address); });
        StepFrames(1);
    }
    void StepUntilScene(const std::string& name) {
        for (int i = 0; i < 300 && engine().CurrentSceneName() != name; ++i) {
            StepFrames(1);
        }
        ASSERT_EQ(engine().CurrentSceneName(), name);
        StepFrames(1);
    }
    const std::string& Shown() const { return bar_.shown.back(); }
    bool Visible(const std::string& path) { return Object(path).ShownInHierarchy(); }

    ContentResources content_;
    DesktopGallery gallery_{temp_.Path() + "/Pictures"};
    SimulatedAREngine ar_;
    RecordingAddressBar bar_;
};

// Each screen reports its address; the host's Back goes to the screen beneath through the
// controls a touch would press, and the app's own Back is reported the same way.
TEST_F(SceneAddressTest, ScreensHaveAddressesAndBackGoesToTheOneBeneath) {
    engine().LoadScene(0);
    StepFrames(1);
    EXPECT_EQ(bar_.shown, std::vector<std::string>{""});
    ASSERT_TRUE(Press("Canvas/LanguagePanel/English"));
    StepFrames(1);
    EXPECT_EQ(Shown(), "tutorial");
    // Back over the tutorial closes it; the host is at that address already.
    size_t reports = bar_.shown.size();
    GoTo("");
    EXPECT_FALSE(Visible("Canvas/TutorialPanel"));
    EXPECT_EQ(bar_.shown.size(), reports);
    StepSeconds(1);

    ASSERT_TRUE(Press("Canvas/Stories/List/LIS03/Open"));
    StepUntilScene("Story");
    EXPECT_EQ(Shown(), "story/LIS03");
    ASSERT_TRUE(Press("Canvas/MenuButton"));
    StepFrames(1);
    EXPECT_EQ(Shown(), "story/LIS03/menu");
    reports = bar_.shown.size();
    GoTo("story/LIS03");
    EXPECT_FALSE(Visible("Canvas/Menu"));
    EXPECT_EQ(bar_.shown.size(), reports);
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    StepFrames(1);
    EXPECT_EQ(Shown(), "story/LIS03/about");
    GoTo("");  // two steps back at once: the panel closes and the story goes back
    StepUntilScene("Start");
    EXPECT_EQ(Shown(), "");

    // The app's own Back control is reported as the address beneath.
    ASSERT_TRUE(Press("Canvas/Stories/List/LIS03/Open"));
    StepUntilScene("Story");
    ASSERT_TRUE(Press("Canvas/Back"));
    StepUntilScene("Start");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(bar_.shown,
              (std::vector<std::string>{"", "tutorial", "story/LIS03", "story/LIS03/menu",
                                        "story/LIS03/about", "", "story/LIS03", ""}));
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

// A story's address opened in the list: the story in reach opens, once the first run's
// language is chosen and its tutorial closed; one out of reach is scrolled to and marked with the
// reason; an id the catalogue lacks says so; a stray address does nothing.
TEST_F(SceneAddressTest, AStorysAddressOpensItFromItsCardOrSaysWhyNot) {
    engine().LoadScene(0);
    StepFrames(1);
    GoTo("story/LIS03");
    StepSeconds(2);
    EXPECT_EQ(engine().CurrentSceneName(), "Start") << "the language panel comes first";
    ASSERT_TRUE(Press("Canvas/LanguagePanel/English"));
    StepSeconds(2);
    EXPECT_EQ(engine().CurrentSceneName(), "Start") << "and the tutorial";
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    StepUntilScene("Story");
    EXPECT_EQ(Shown(), "story/LIS03");
    ASSERT_TRUE(Press("Canvas/Back"));
    StepUntilScene("Start");
    StepSeconds(1);

    GoTo("story/LIS01");  // 7 km away
    EXPECT_TRUE(Visible("Canvas/AddressNotice/OutOfReach"));
    EXPECT_FALSE(Visible("Canvas/AddressNotice/NotFound"));
    EXPECT_EQ(Text("Canvas/AddressNotice/OutOfReach"),
              "This story is out of reach: get closer to open it");
    const float scroll = Object("Canvas/Stories").RequireComponent<UiRect>().scroll;
    EXPECT_FLOAT_EQ(scroll, 2 * (316.0f + 16.0f)) << "the third card, at the top";
    EXPECT_NE(Object("Canvas/Stories/List/LIS01").RequireComponent<UiRect>().background,
              Object("Canvas/Stories/List/LIS02").RequireComponent<UiRect>().background);
    StepSeconds(7);
    EXPECT_FALSE(Visible("Canvas/AddressNotice/OutOfReach"));
    EXPECT_EQ(Object("Canvas/Stories/List/LIS01").RequireComponent<UiRect>().background,
              Object("Canvas/Stories/List/LIS02").RequireComponent<UiRect>().background);

    for (const char* missing : {"story/NOPE99", "story/", "story/lis03"}) {
        SCOPED_TRACE(missing);
        GoTo(missing);
        EXPECT_TRUE(Visible("Canvas/AddressNotice/NotFound"));
        StepSeconds(7);
    }
    GoTo(std::string("story/") + std::string(300, 'A'));  // no address is that long
    GoTo("elsewhere");
    EXPECT_FALSE(Visible("Canvas/AddressNotice/NotFound"));
    EXPECT_EQ(engine().CurrentSceneName(), "Start");
    EXPECT_EQ(Shown(), "") << "the host is told where the app stayed";
}

// Without a position yet, the story waits for it; when none can come it is out of reach.
// A story told everywhere opens by its address as a placed one does.
TEST_F(SceneAddressTest, AnEverywhereStorysAddressOpensIt) {
    engine().LoadScene(0);
    StepFrames(1);
    GoTo("story/EVR01");
    ASSERT_TRUE(Press("Canvas/LanguagePanel/English"));
    StepSeconds(1);
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    StepUntilScene("Story");
    EXPECT_EQ(Shown(), "story/EVR01");
}

TEST_F(SceneAddressTest, AStoryWaitsForThePosition) {
    location_.startupDelaySeconds = 3.0;
    StartInEnglish();
    GoTo("story/LIS03");
    EXPECT_EQ(engine().FindFirst<ScreenAddress>()->PendingStory(), "LIS03");
    StepUntilScene("Story");

    ASSERT_TRUE(Press("Canvas/Back"));
    StepUntilScene("Start");
    location_.Reset();
    location_.enabledByUser = false;
    engine().LoadScene(0);
    StepFrames(2);
    GoTo("story/LIS03");
    EXPECT_TRUE(Visible("Canvas/AddressNotice/OutOfReach"));
}

// The card's share control hands the story's address and name to the host, with the note
// for a copied link in the app's language.
TEST_F(SceneAddressTest, TheShareControlSharesTheStorysAddress) {
    StartInEnglish();
    ASSERT_TRUE(Press("Canvas/Stories/List/LIS03/Open"));
    StepUntilScene("Story");
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    StepFrames(1);
    ASSERT_TRUE(Press("Canvas/StoryCard/Description/TalkButtons/Share"));
    EXPECT_EQ(bar_.shared,
              std::vector<std::string>{"story/LIS03 | Praça do Comércio | Link copied"});
}

// A language picked in the list's dropdown, and then the tutorial opened from the list:
// the story's card shows every caption in that language, its share control too.
TEST_F(SceneAddressTest, TheCardsControlsFollowTheDropdownsLanguage) {
    StartInEnglish();
    engine().QueueInput(
        [this] { Object("Canvas/LanguageDropdown").RequireComponent<Dropdown>().Pick(3); });
    StepFrames(1);
    ASSERT_TRUE(Press("Canvas/TutorialButton"));
    ASSERT_TRUE(Press("Canvas/TutorialPanel/Close"));
    ASSERT_TRUE(Press("Canvas/Stories/List/LIS03/Open"));
    StepUntilScene("Story");
    ASSERT_TRUE(Press("Canvas/StoryCard/Toggle"));
    StepFrames(1);
    EXPECT_EQ(Text("Canvas/StoryCard/StoryName"), "Place du Commerce");
    EXPECT_EQ(Text("Canvas/StoryCard/Description/TalkButtons/MoreAbout/Label"),
              "En savoir plus sur ce lieu");
    EXPECT_EQ(Text("Canvas/StoryCard/Description/TalkButtons/Share/Label"), "Partager");
}

// A host without addresses (the desktop) has no share control, and the card's "More about"
// keeps the whole row.
TEST_F(SceneAddressTest, WithoutAnAddressBarTheCardIsAsBefore) {
    engine().ReplaceService<AddressBar>(nullptr);
    StartInEnglish();
    ASSERT_TRUE(Press("Canvas/Stories/List/LIS03/Open"));
    StepUntilScene("Story");
    EXPECT_EQ(engine().FindObject("Canvas/StoryCard/Description/TalkButtons/Share"), nullptr);
    EXPECT_EQ(Object("Canvas/StoryCard/Description/TalkButtons/MoreAbout")
                  .RequireComponent<UiRect>()
                  .anchorMax.x,
              1.0f);
    EXPECT_TRUE(bar_.shown.empty());
}

TEST(ScreenAddressText, TheStoryIdOfAnAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"story/LIS03", "LIS03"},
        {"story/LIS03/menu", "LIS03"},
        {"story/", ""},
        {"stories/LIS03", ""},
        {"", ""},
        {"/story/LIS03", ""},
    };
    for (const auto& [address, id] : cases) {
        EXPECT_EQ(ScreenAddress::StoryIdOf(address), id) << address;
    }
}

}  // namespace
}  // namespace wf::test
