#include "scenes/SubtitlePlacement.h"

#include "platform/Camera.h"
#include "platform/UiRect.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A camera at the origin looking along +z on a 720 × 1280 screen, a character with a head
// of 0.3 m, and the subtitle box low above the bar (272 to 388 reference pixels from the
// bottom) or high under the header.
class SubtitlePlacementTest : public SceneFixture {
  protected:
    SubtitlePlacementTest() {
        engine().Touches().screenSize = {720, 1280};
        SceneObject& camera = MakeObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        SceneObject& characters = MakeObject("Characters");
        head_ = &characters.AddChild("TST").AddChild("Head");
        head_->SetLocalScale(glm::vec3(0.3f));
        box_ = &MakeObject("Subtitles");
        box_->AddComponent<UiRect>();
        auto& placement = MakeObject("Effects").AddComponent<SubtitlePlacement>();
        placement.box = *box_;
        placement.characters = characters;
        placement_ = &placement;
    }
    // Puts the head where the camera sees it at screen height `y` pixels, 2 m away.
    void HeadAtScreenY(float y) {
        const Camera& camera = *Camera::Main(engine());
        head_->SetWorldPosition(camera.ScreenToWorldPoint({360.0f, y, 2.0f}));
        StepFrames(1);
    }
    float BoxBottom() { return box_->RequireComponent<UiRect>().offsetMin.y; }

    SceneObject* head_ = nullptr;
    SceneObject* box_ = nullptr;
    SubtitlePlacement* placement_ = nullptr;
};

TEST_F(SubtitlePlacementTest, TheBoxMovesUpWhileAFaceIsBehindItsLowPlace) {
    HeadAtScreenY(700.0f);  // the middle of the view
    EXPECT_FALSE(placement_->IsHigh());
    EXPECT_EQ(BoxBottom(), placement_->lowBottom);

    HeadAtScreenY(330.0f);  // behind the low place
    EXPECT_TRUE(placement_->IsHigh());
    const UiRect& rect = box_->RequireComponent<UiRect>();
    EXPECT_EQ(rect.anchorMin.y, 1.0f);
    EXPECT_EQ(rect.offsetMax.y, -placement_->highTop);

    // Just clear of the low place it stays up, so it does not flicker; well clear, it comes
    // back down.
    HeadAtScreenY(480.0f);
    EXPECT_TRUE(placement_->IsHigh());
    HeadAtScreenY(800.0f);
    EXPECT_FALSE(placement_->IsHigh());

    // A hidden character covers nothing.
    HeadAtScreenY(330.0f);
    head_->Parent()->Hide();
    StepFrames(1);
    EXPECT_FALSE(placement_->IsHigh());
}

// Where the interface is laid out in CSS pixels, the low place is found where that layout
// draws it: its reference pixels at the layout's scale, above the safe area's bottom.
TEST_F(SubtitlePlacementTest, TheLowPlaceIsWhereTheInterfaceLayoutDrawsIt) {
    // A 390 × 844 phone at 3 device pixels per CSS pixel: a reference pixel is 1.5 pixels,
    // and the safe area ends 102 pixels above the screen's bottom.
    engine().Touches().screenSize = {1170, 2532};
    engine().Interface() = {1.5f, {0, 102}, {1170, 2391}, true};
    // 272 to 388 reference pixels above the safe area: 510 to 684 screen pixels. The head
    // (about 164 pixels in radius) overlaps its top; the reference screen fitted to this
    // one would put the place at 442 to 630, clear of it.
    HeadAtScreenY(820.0f);
    EXPECT_TRUE(placement_->IsHigh());
    HeadAtScreenY(1400.0f);
    EXPECT_FALSE(placement_->IsHigh());
}

}  // namespace
}  // namespace wf::test
