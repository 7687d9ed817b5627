/*
 * Follows a chosen story from the control that opens it to the scene that presents it.
 * LoadStoryScene shows the loading screen and relies on a StorySceneData carrier, which is still
 * found after the scene change. In the new scene SelectStoryScene shows the matching characters
 * and fills the story card. The tests run the selection alone, each side without a carrier, and
 * finally the whole chain across a real scene change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LoadingScreenBarSystem.h"
#include "catalogue/LoadStoryScene.h"
#include "catalogue/SelectStoryScene.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace wf {
namespace {

using test::MakeStory;

class HandOffTest : public test::CatalogueFixture {
  protected:
    // A story scene: a card that logs its thumbnail line on every fill, and characters.
    SelectStoryScene& MakeStoryScene(SceneObject& root, const std::vector<std::string>& names) {
        auto& card = root.AddChild("StoryCard").AddComponent<StoryUISpawner>();
        card.storyName =
            root.FindChild("StoryCard")->AddChild("StoryName").AddComponent<TextLabel>();
        card.image = root.FindChild("StoryCard")->AddChild("Thumbnail").AddComponent<ImageWidget>();
        SceneObject& characters = root.AddChild("Characters");
        auto& select = root.AddChild("Selection").AddComponent<SelectStoryScene>();
        for (const auto& name : names) {
            SceneObject& c = characters.AddChild(name);
            // Characters start hidden, so whatever Shown reports later was shown by the selection.
            c.Hide();
            select.characters.emplace_back(c);
        }
        return select;
    }
    // Gives names in child order, which is the order they were added, so expected lists must
    // follow that order too.
    std::vector<std::string> Shown(const SceneObject& characters) const {
        std::vector<std::string> out;
        for (const auto& c : characters.Children()) {
            if (c->ShownSelf()) {
                out.push_back(c->Name());
            }
        }
        return out;
    }
};

TEST_F(HandOffTest, CharactersWhoseNamesBeginTheStoryIdAreShown) {
    struct Case {
        std::string id;
        std::vector<std::string> characters;
        std::vector<std::string> shown;
        size_t fills;
    };
    // "AB12" begins with "AB" and "A" but not "B", so two characters show and the card is filled
    // twice, once per match. Case matters, an empty name begins every id, and "LIS010" is longer
    // than "LIS01" and so cannot begin it.
    const Case cases[] = {
        {"AB12", {"AB", "A", "B"}, {"AB", "A"}, 2},
        {"AB12", {"ab", "B12"}, {}, 0},
        {"LIS01", {"", "POR"}, {""}, 1},
        {"LIS01", {"LIS01", "LIS010"}, {"LIS01"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " with " + std::to_string(c.characters.size()) + " characters");
        root().DestroyChildren();
        StepFrames(1);
        // Cleared after the frame, so that nothing logged while the previous case's objects go
        // away counts towards this one.
        log().Clear();
        auto& select = MakeStoryScene(root(), c.characters);
        select.SelectCharacter(MakeStory(c.id));
        EXPECT_EQ(Shown(*root().FindChild("Characters")), c.shown);
        EXPECT_EQ(log().Count(LogLevel::Info, "Thumbnail/" + c.id), c.fills);
        // The warning and a match exclude each other: it is expected exactly when nobody is shown.
        const bool warned =
            log().Contains(LogLevel::Warning, "No character(s) corresponding to " + c.id);
        EXPECT_EQ(warned, c.shown.empty());
        auto* card = root().FindChild("StoryCard")->GetComponent<StoryUISpawner>();
        // Without a match the card is left untouched and its story stays null.
        EXPECT_EQ(card->story != nullptr, c.fills > 0);
    }
}

TEST_F(HandOffTest, WithoutACarrierTheStorySceneWarnsAndShowsNobody) {
    MakeStoryScene(root(), {"A"});
    StepFrames(2);
    // Comparing the whole list also proves that the second frame does not repeat the warning.
    EXPECT_EQ(log().Messages(LogLevel::Warning), std::vector<std::string>{"No story selected"});
    EXPECT_TRUE(Shown(*root().FindChild("Characters")).empty());
}

TEST_F(HandOffTest, OpenControlWithoutACarrierShowsTheLoadingScreenAndReportsIt) {
    // A plain object without a loading bar component, so showing it starts no scene load.
    SceneObject& loading = MakeObject("Loading");
    loading.Hide();
    auto& open = MakeObject("Open").AddComponent<LoadStoryScene>();
    open.loadingScene = loading;
    open.story = MakeStory("X9");
    open.Load();
    EXPECT_TRUE(loading.ShownSelf());
    EXPECT_TRUE(log().Contains(LogLevel::Info, "loadX9"));
    EXPECT_EQ(log().Messages(LogLevel::Error),
              std::vector<std::string>{"no StorySceneData singleton found in the scene"});
}

// The open control, the loading screen and the carrier together change the scene once,
// and the story scene starts with the chosen story.
TEST_F(HandOffTest, OpeningAStoryChangesSceneOnceWithTheChosenStory) {
    int storyBuilds = 0;
    engine().RegisterScene(0, "Start", [](Engine&, SceneObject&) {});
    // The builder captures storyBuilds by reference and counts each construction of the story
    // scene, which would expose a second load.
    engine().RegisterScene(1, "Story", [&](Engine&, SceneObject& root) {
        ++storyBuilds;
        MakeStoryScene(root, {"LIS", "POR"});
    });
    SceneObject& screen = MakeObject("LoadingScreen");
    // Hidden before its component is added, because the first showing is what begins the load.
    screen.Hide();
    auto& bar = screen.AddComponent<LoadingScreenBarSystem>();
    bar.bar = screen.AddChild("Bar");
    screen.AddChild("VignetteEfect").AddComponent<ImageWidget>();
    MakeObject("Carrier").AddComponent<StorySceneData>();
    auto& open = MakeObject("Open").AddComponent<LoadStoryScene>();
    open.loadingScene = screen;
    open.story = MakeStory("POR02");
    StepFrames(1);

    // Taken after the first frame and compared as a difference, so earlier scene changes do not
    // matter.
    const uint64_t changes = engine().SceneChangeCount();
    open.Load();
    EXPECT_TRUE(screen.ShownSelf());
    // Five frames leave room for a second, unwanted scene change to show up.
    StepFrames(5);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(storyBuilds, 1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Story selected POR02"));
    // Looked up through the engine, since the story scene's objects were made by its builder.
    // "POR02" begins with "POR" and not with "LIS".
    EXPECT_EQ(Shown(*engine().FindObject("Characters")), std::vector<std::string>{"POR"});
    auto* carrier = engine().FindFirst<StorySceneData>();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->story->StoryId, "POR02");
    EXPECT_EQ(log().Messages(LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
}  // namespace wf
