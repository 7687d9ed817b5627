#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "platform/UiLayout.h"
#include "scenes/AppScenes.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// The start scene with the shipped content, laid out on a phone's browser (the CSS pixel
// as the unit) held upright and turned.
class StartSceneLayoutTest : public SceneFixture {
  protected:
    StartSceneLayoutTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        location_.position = {38.7075f, -9.1364f};  // Praça do Comércio, Lisbon
        RegisterAppScenes(engine());
        engine().LoadScene(0);
        StepFrames(1);
        EXPECT_TRUE(Press("Canvas/LanguagePanel/English"));
        EXPECT_TRUE(Press("Canvas/TutorialPanel/Close"));
        StepSeconds(1);
    }
    ~StartSceneLayoutTest() override { engine_.reset(); }

    // Lays out a screen of `css` CSS pixels at three device pixels each, lets the scene
    // follow what the layout found for a frame, and lays it out again.
    void LayOut(glm::vec2 css, UiLayout::Insets insets) {
        layout_.SetCssUnit(3.0f, insets);
        layout_.Compute(engine(), css * 3.0f);
        StepFrames(1);
        layout_.Compute(engine(), css * 3.0f);
    }
    UiBox Box(const std::string& path) {
        const UiLayout::Node* node = layout_.Find(&Object(path));
        return node != nullptr ? node->box : UiBox{};
    }
    // The cards of the list that show in its column, and how many of them show whole.
    std::pair<int, int> CardsShown() {
        const UiBox column = Box("Canvas/Stories");
        int shown = 0;
        int whole = 0;
        for (const auto& card : Object("Canvas/Stories/List").Children()) {
            const UiLayout::Node* node = layout_.Find(card.get());
            if (node == nullptr || !card->ShownInHierarchy() || node->box.Outside(column)) {
                continue;
            }
            ++shown;
            whole +=
                node->box.min.y >= column.min.y - 0.5f && node->box.max.y <= column.max.y + 0.5f;
        }
        return {shown, whole};
    }

    ContentResources content_;
    UiLayout layout_;
};

// Held upright the header stands above the list; turned, beside it, so that the list takes
// the screen's height and shows more than one card; turned back, everything is where it
// was. A landscape screen too narrow for the two side by side keeps them stacked.
TEST_F(StartSceneLayoutTest, TurnedToLandscapeTheListTakesTheScreensHeight) {
    LayOut({390, 844}, {47, 0, 34, 0});
    const UiBox uprightList = Box("Canvas/Stories");
    const UiBox uprightTutorial = Box("Canvas/TutorialButton");
    EXPECT_LE(uprightList.max.y, uprightTutorial.min.y);
    EXPECT_GE(CardsShown().first, 2);

    LayOut({844, 390}, {0, 47, 21, 47});
    const UiBox list = Box("Canvas/Stories");
    const UiBox safe = layout_.SafeBox();
    EXPECT_GT(list.Height(), 0.9f * safe.Height());
    for (const char* header :
         {"Canvas/Title", "Canvas/LanguageDropdown", "Canvas/TutorialButton"}) {
        SCOPED_TRACE(header);
        const UiBox box = Box(header);
        EXPECT_LE(box.max.x, list.min.x);
        EXPECT_GE(box.min.x, safe.min.x);
    }
    EXPECT_LE(list.max.x, safe.max.x);
    const auto [shown, whole] = CardsShown();
    EXPECT_GE(shown, 2);
    EXPECT_GE(whole, 1);

    LayOut({390, 844}, {47, 0, 34, 0});
    EXPECT_EQ(Box("Canvas/Stories").min, uprightList.min);
    EXPECT_EQ(Box("Canvas/Stories").max, uprightList.max);
    EXPECT_EQ(Box("Canvas/TutorialButton").max, uprightTutorial.max);

    LayOut({568, 320}, {0, 0, 0, 0});
    EXPECT_LE(Box("Canvas/Stories").max.y, Box("Canvas/TutorialButton").min.y);
}

}  // namespace
}  // namespace wf::test
