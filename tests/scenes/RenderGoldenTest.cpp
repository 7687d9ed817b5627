#include <gtest/gtest.h>

#include <string>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/RenderImage.h"
#include "backends/SimulatedAREngine.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "scenes/AppScenes.h"
#include "tests/support/RenderGolden.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// The app's two scenes with the shipped content, drawn headless as a phone would show them.
class SceneRenderTest : public SceneFixture {
  protected:
    SceneRenderTest() : content_(std::string(WF_SOURCE_DIR) + "/content") {
        engine().GetServices().resources = &content_;
        engine().Touches().screenSize = {720, 1280};
        ar_.LoadBuiltIn();
        ar_.Attach(engine());
        location_.position = {38.7075f, -9.1364f};  // Praça do Comércio, Lisbon
        // The story scene reads its content a step a frame, the same in every run.
        engine().SetSteppedLoading(true);
        RegisterAppScenes(engine());
    }
    ~SceneRenderTest() override {
        if (renderer_ != nullptr) {
            renderer_->Detach();
        }
        engine_.reset();
    }

    PicturePtr Draw(GlRenderer& renderer) {
        renderer_ = &renderer;
        renderer.Attach(engine(), false);
        return engine().Capture().CaptureFrame();
    }
    void Press(const std::string& path) {
        SceneObject* object = engine().FindObject(path);
        ASSERT_NE(object, nullptr) << path;
        Ref<Button> button(object->RequireComponent<Button>());
        engine().QueueInput([button] { button->Press(); });
        StepFrames(1);
    }
    // Starts the app, picks English on the first-run panel and closes the tutorial.
    void StartInEnglish() {
        engine().LoadScene(0);
        StepFrames(1);
        Press("Canvas/LanguagePanel/English");
        Press("Canvas/TutorialPanel/Close");
        StepSeconds(1);
    }

    ContentResources content_;
    SimulatedAREngine ar_;
    GlRenderer* renderer_ = nullptr;
};

TEST_F(SceneRenderTest, StoriesListNearestFirstMatchesGolden) {
    WF_REQUIRE_RENDERER(renderer);
    StartInEnglish();
    const PicturePtr frame = Draw(*renderer);
    ASSERT_TRUE(frame);
    ExpectMatchesGolden(*frame, "stories-list");
}

// Scrolling the list moves the cards up; the layout keeps the scroll within the content.
TEST_F(SceneRenderTest, StoriesListScrollsWithinItsCards) {
    WF_REQUIRE_RENDERER(renderer);
    StartInEnglish();
    const PicturePtr top = Draw(*renderer);
    UiRect& list = engine().FindObject("Canvas/Stories")->RequireComponent<UiRect>();
    renderer->Layout().ScrollBy(list, 1e6f);
    const float bottom = list.scroll;
    EXPECT_GT(bottom, 1000.0f) << "a dozen cards are taller than the screen";
    const PicturePtr scrolled = Draw(*renderer);
    EXPECT_GT(RenderImage::MeanDifference(*top, *scrolled), 5.0);
    renderer->Layout().ScrollBy(list, 100.0f);
    EXPECT_EQ(list.scroll, bottom);
    renderer->Layout().ScrollBy(list, -1e6f);
    EXPECT_EQ(list.scroll, 0.0f);
}

// The first card's open control is found where it is drawn, and pressing it there opens
// the story scene.
TEST_F(SceneRenderTest, ClickOnADrawnCardOpensItsStory) {
    WF_REQUIRE_RENDERER(renderer);
    StartInEnglish();
    Draw(*renderer);
    SceneObject* open = engine().FindObject("Canvas/Stories/List")->Child(0).FindChild("Open");
    ASSERT_NE(open, nullptr);
    const UiLayout::Node* node = renderer->Layout().Find(open);
    ASSERT_NE(node, nullptr);
    const glm::vec2 centre = (node->box.min + node->box.max) * 0.5f;
    const UiLayout::Hit hit = renderer->Layout().HitTest(centre);
    ASSERT_EQ(hit.kind, UiLayout::HitKind::Button);
    EXPECT_EQ(hit.object, open);
    Ref<Button> button(open->RequireComponent<Button>());
    engine().QueueInput([button] { button->Press(); });
    StepSeconds(3);
    EXPECT_EQ(engine().CurrentSceneName(), "Story");
}

TEST_F(SceneRenderTest, StorySceneWithGroundAndSunlightMatchesGolden) {
    WF_REQUIRE_RENDERER(renderer);
    StartInEnglish();
    SceneObject* open = engine().FindObject("Canvas/Stories/List")->Child(0).FindChild("Open");
    ASSERT_NE(open, nullptr);
    Ref<Button> button(open->RequireComponent<Button>());
    engine().QueueInput([button] { button->Press(); });
    StepSeconds(3);
    ASSERT_EQ(engine().CurrentSceneName(), "Story");
    // The built-in recording finds the floor after a second; the light follows the sun.
    StepSeconds(4);
    const PicturePtr frame = Draw(*renderer);
    ASSERT_TRUE(frame);
    ExpectMatchesGolden(*frame, "story-scene");
}

// The photo control saves the scene alone: the picture in the gallery is the frame drawn
// without the interface, and the interface is back on screen afterwards.
TEST_F(SceneRenderTest, ThePhotoIsTheSceneWithoutTheInterface) {
    WF_REQUIRE_RENDERER(renderer);
    DesktopGallery gallery(temp_.File("pictures"));
    engine().GetServices().gallery = &gallery;
    StartInEnglish();
    SceneObject* open = engine().FindObject("Canvas/Stories/List")->Child(0).FindChild("Open");
    ASSERT_NE(open, nullptr);
    Ref<Button> button(open->RequireComponent<Button>());
    engine().QueueInput([button] { button->Press(); });
    StepSeconds(3);
    ASSERT_EQ(engine().CurrentSceneName(), "Story");
    const PicturePtr onScreen = Draw(*renderer);
    SceneObject& canvas = *engine().FindObject("Canvas");
    canvas.Hide();
    const PicturePtr sceneAlone = Draw(*renderer);
    canvas.Show();
    Press("Canvas/Screenshot");
    StepFrames(2);
    ASSERT_EQ(gallery.SavedFiles().size(), 1u);
    const Picture saved = RenderImage::ReadPng(gallery.SavedFiles()[0]);
    ASSERT_EQ(saved.width, 720);
    EXPECT_LT(RenderImage::MeanDifference(saved, *sceneAlone), 0.5);
    EXPECT_GT(RenderImage::MeanDifference(saved, *onScreen), 5.0);
    EXPECT_TRUE(engine().FindObject("Canvas/Screenshot")->ShownInHierarchy());
}

}  // namespace
}  // namespace wf::test
