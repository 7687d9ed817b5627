/*
 * Plays the way from the list of stories to the story scene and back, with the shipped content. A
 * press on a card's Open control asks for the scene change, a StorySceneData carrier takes the
 * chosen story across, and the story scene shows its card and character. Both scenes hold just the
 * parts under test and count their builds, which shows whether a scene was built once, twice or
 * not yet. Frames must be stepped between a press and a check of the new scene, because the change
 * comes in at the start of a later frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/Button.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"
#include "scenes/StoryContent.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

// The start scene's stories part and the story scene's selection part with the shipped
// content, driven through their controls as a user (or a run script) would.
class StartSceneTest : public test::SceneFixture {
  protected:
    StartSceneTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        // Set before a scene is loaded, so a test can still choose another language first, as the
        // Portuguese one does.
        prefs_.SetString("Language", "en");
        engine().RegisterScene(0, "Start", [this](Engine& e, SceneObject& root) {
            ++startBuilds_;
            root.AddChild("Canvas");
            AddStoriesList(e, root);
        });
        engine().RegisterScene(1, "Story", [this](Engine& e, SceneObject& root) {
            ++storyBuilds_;
            root.AddChild("Canvas");
            AddStorySelection(e, root, StoryContent::ForScene(e));
        });
    }
    // The engine holds a pointer to content_, and its scene builders capture this object. Members
    // of this class are destroyed before those of the base, so the engine has to go first, while
    // both still exist.
    ~StartSceneTest() override { engine_.reset(); }

    void LoadStart() {
        engine().LoadScene(0);
        StepFrames(1);
    }
    std::vector<std::string> Cards(const std::string& list) {
        std::vector<std::string> ids;
        for (const auto& card : Object(list).Children()) {
            // A destroyed card can still be among the children, and counting it would show stories
            // twice or out of order.
            if (!card->Destroyed()) {
                ids.push_back(card->Name());
            }
        }
        return ids;
    }
    // Looks at visibility and not at presence, since hidden characters may stand under the same
    // parent.
    std::vector<std::string> ShownCharacters() {
        std::vector<std::string> out;
        for (const auto& c : Object("Characters").Children()) {
            if (c->ShownInHierarchy()) {
                out.push_back(c->Name());
            }
        }
        return out;
    }

    ContentResources content_;
    int startBuilds_ = 0;
    int storyBuilds_ = 0;
};

// The placed stories in the order expected while no position is known. EVR01 and EVR02 belong to
// the other list and are left out.
const std::vector<std::string> kPlaced = {"LIS01", "LIS02", "LIS03", "POR01", "POR02",
                                          "ROM01", "ROM02", "PAR01", "PAR02", "MAD01"};

TEST_F(StartSceneTest, ListsEveryStoryAsACardBeforeAPositionIsKnown) {
    // With location turned off no position arrives, so a placed card says "No GPS" and counts as
    // out of reach.
    location_.enabledByUser = false;
    prefs_.SetString("Language", "pt");
    LoadStart();
    StepFrames(2);
    EXPECT_EQ(Cards("Canvas/Stories/List"), kPlaced);
    EXPECT_EQ(Cards("Canvas/Stories/Everywhere"), (std::vector<std::string>{"EVR01", "EVR02"}));

    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/StoryName"), "Torre de Belém");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/CharacterName"), "Vasco, o velho marinheiro");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Distance"), "No GPS");
    EXPECT_TRUE(Object("Canvas/Stories/List/LIS01/OutOfReach").ShownInHierarchy());
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Description/Title"), "Torre de Belém");
    EXPECT_EQ(Text("Canvas/Stories/List/LIS01/Open/Label"), "Abrir");
    EXPECT_NE(Object("Canvas/Stories/List/LIS01/Thumbnail").RequireComponent<ImageWidget>().Shown(),
              nullptr);
    EXPECT_EQ(Text("Canvas/Stories/Everywhere/EVR02/StoryName"), "O Mapa do Viajante");
    // A story without a place has no distance label at all, which is stricter than an empty one.
    EXPECT_EQ(Object("Canvas/Stories/Everywhere/EVR02").FindChild("Distance"), nullptr);

    SceneObject& loading = Object("Canvas/LoadingScreen");
    EXPECT_FALSE(loading.ShownSelf());
    EXPECT_NE(loading.FindPath("VignetteEfect")->GetComponent<ImageWidget>(), nullptr);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(StartSceneTest, OrdersNearestFirstOnceThePositionIsKnownAndLinksDirections) {
    location_.position = {38.7075f, -9.1364f};  // Praça do Comércio
    LoadStart();
    StepFrames(2);
    const auto cards = Cards("Canvas/Stories/List");
    ASSERT_EQ(cards.size(), kPlaced.size());
    // The position is that of LIS03, so it leads with 0.00 km and is within reach. LIS01 is about
    // 7 km away by the coordinates in the link below, which puts it after LIS02 and before Porto.
    EXPECT_EQ(std::vector<std::string>(cards.begin(), cards.begin() + 4),
              (std::vector<std::string>{"LIS03", "LIS02", "LIS01", "POR01"}));
    EXPECT_EQ(Text("Canvas/Stories/List/LIS03/Distance"), "0.00 km");
    EXPECT_FALSE(Object("Canvas/Stories/List/LIS03/OutOfReach").ShownInHierarchy());
    EXPECT_TRUE(Object("Canvas/Stories/List/LIS02/OutOfReach").ShownInHierarchy());

    EXPECT_TRUE(Press("Canvas/Stories/List/LIS01/Directions"));
    ASSERT_EQ(links_.opened.size(), 1u);
    // The current position comes first and the story's place second. Both have four decimals, so
    // -9.2160 keeps its last zero.
    EXPECT_EQ(links_.opened[0], "https://www.google.com/maps/dir/38.7075,-9.1364/38.6916,-9.2160");
}

TEST_F(StartSceneTest, OpeningAStoryChangesToTheStorySceneOnceWithThatStory) {
    LoadStart();
    StepFrames(2);
    // Loading the start scene can itself count as a change, so the test looks at the rise from
    // here. A rise of two would mean the story scene was loaded twice.
    const uint64_t changes = engine().SceneChangeCount();
    EXPECT_TRUE(Press("Canvas/Stories/List/ROM01/Open"));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "loadROM01"));
    StepFrames(3);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Story selected ROM01"));
    // Characters are named without the story's number: ROM01 must show ROM and nobody else.
    EXPECT_EQ(ShownCharacters(), std::vector<std::string>{"ROM"});
    EXPECT_EQ(Text("Canvas/StoryCard/StoryName"), "Colosseum");
    EXPECT_EQ(Text("Canvas/StoryCard/Description/Text").substr(0, 8), "Hear the");
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

// The loading screen stays up until the story scene replaces the start scene.
TEST_F(StartSceneTest, TheLoadingScreenShowsUntilTheStorySceneIsIn) {
    bool read = false;
    engine().SetScenePreload(1, [&read](const Resources* r, const std::function<void(float)>&) {
        read = r != nullptr && r->Exists("Thumbnail/LIS01");
        return std::any{};
    });
    LoadStart();
    StepFrames(1);
    EXPECT_TRUE(Press("Canvas/Stories/List/LIS02/Open"));
    // Pressed in this frame's input phase; the scene comes in at the start of the next.
    EXPECT_TRUE(Object("Canvas/LoadingScreen").ShownInHierarchy());
    // The load is pending only between the press and the next frame, so it has to be fetched
    // before another step.
    const auto load = engine().PendingSceneLoad();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->BuildIndex(), 1);
    EXPECT_TRUE(load->AllowActivation());
    // Waiting ends the reading but does not bring the scene in, so storyBuilds_ is still 0 until
    // the next frame. It also keeps the result of that frame from depending on how fast the
    // reading is.
    load->WaitForReading();
    EXPECT_EQ(storyBuilds_, 0);
    StepFrames(1);
    EXPECT_EQ(storyBuilds_, 1);
    EXPECT_TRUE(read);
}

// Back in the start scene the earlier carrier is ended, so the next story is the one that
// reaches the story scene.
TEST_F(StartSceneTest, ReturningAndOpeningAnotherStoryKeepsOneCarrierWithTheLastChoice) {
    LoadStart();
    StepFrames(2);
    Press("Canvas/Stories/List/LIS01/Open");
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(Press("Canvas/Back"));
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 0);
    // One build for the first load and one for the return, so the start scene was made anew.
    EXPECT_EQ(startBuilds_, 2);
    EXPECT_EQ(engine().FindAll<StorySceneData>(true).size(), 1u);

    Press("Canvas/Stories/List/PAR02/Open");
    StepFrames(2);
    ASSERT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_EQ(storyBuilds_, 2);
    const auto carriers = engine().FindAll<StorySceneData>(true);
    // Stops unless there is exactly one carrier, which makes reading carriers[0] valid and leaves
    // no doubt about which story the scene was given.
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_EQ(carriers[0]->story->StoryId, "PAR02");
    EXPECT_EQ(ShownCharacters(), std::vector<std::string>{"PAR"});
    EXPECT_EQ(Text("Canvas/StoryCard/StoryName"), "Notre-Dame");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Story selected PAR02"));
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

}  // namespace
}  // namespace wf
