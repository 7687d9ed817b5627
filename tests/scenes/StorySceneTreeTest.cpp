#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneIndex.h"
#include "platform/Engine.h"
#include "scenes/AppScenes.h"
#include "tests/scenes/StoryFixture.h"

namespace wf::test {
namespace {

// The story scene as the app builds it: its parts are descriptions, and what they build
// must stand in the order and shape that run scripts, the layout and the renderer know.
class StorySceneTreeTest : public StoryFixture {
  protected:
    StorySceneTreeTest() { RegisterAppScenes(engine()); }
    ~StorySceneTreeTest() override { engine_.reset(); }

    std::vector<std::string> Children(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& child : Object(path).Children()) {
            names.push_back(child->Name() + (child->ShownSelf() ? "" : " (hidden)"));
        }
        return names;
    }
};

TEST_F(StorySceneTreeTest, ThePartsStandInTheirOrder) {
    CarryStory("LIS01");
    engine().LoadScene(kStorySceneIndex);
    StepFrames(1);
    using Names = std::vector<std::string>;
    EXPECT_EQ(Children("Canvas"),
              (Names{"StoryCard", "BackLoading (hidden)", "Back", "Menu (hidden)", "MenuButton",
                     "Diagnostics (hidden)", "Bar", "AudioLanguage", "SubsLanguage",
                     "Subtitles (hidden)", "Hint", "Characters", "Tour", "TimelineSubtitle",
                     "Spinner", "CountdownPanel (hidden)", "Screenshot"}));
    EXPECT_EQ(Children("Canvas/Menu"),
              (Names{"RelocateButton", "RotateButton", "DiagnosticsButton", "TourOn",
                     "TourOff (hidden)", "Countdown", "HideControls", "ShowControls (hidden)"}));
    EXPECT_EQ(Children("Canvas/StoryCard"),
              (Names{"Thumbnail", "StoryName", "CharacterName", "Description (hidden)", "Toggle"}));
    // The carried story fills the description: its links show, "No story" does not.
    EXPECT_EQ(Children("Canvas/StoryCard/Description"),
              (Names{"Title", "Character", "Text", "NoStory (hidden)", "TalkButtons"}));
    EXPECT_EQ(Children("Canvas/Tour"), (Names{"Language (hidden)", "Box (hidden)"}));
    // One slot per story character, then hidden spares up to the nine DeactivateAll holds.
    const Names bar = Children("Canvas/Characters");
    ASSERT_EQ(bar.size(), 9u);
    EXPECT_EQ(bar.back(), "Spare8 (hidden)");
    EXPECT_EQ(Children("Canvas/Characters/" + bar.front()),
              (Names{"Element", "Talk", "Stop (hidden)"}));
}

}  // namespace
}  // namespace wf::test
