/*
 * Checks two things that the engine advances frame by frame: sequences that wait, and opacity
 * fades on image widgets. The first test steps a bare engine and compares the frame numbers a
 * component saw before and after its waits. The fade tests step the scene fixture by game time and
 * compare the opacity with a straight line between start and target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ImageWidget.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

// Waits a frame from its start on and counts the frames it sees.
class FrameWaiter : public Component {
  public:
    std::vector<uint64_t> frames;

  protected:
    void OnStart() override { StartSequence(Run()); }

  private:
    Sequence Run() {
        frames.push_back(GetEngine().GetTime().frameCount);
        co_await NextFrame();
        frames.push_back(GetEngine().GetTime().frameCount);
        // A wait of zero seconds still gives up the current frame, so the last entry is 3 and not
        // a second 2.
        co_await WaitSeconds(0);
        frames.push_back(GetEngine().GetTime().frameCount);
    }
};

TEST(FrameWait, ASequenceThatWaitsAFrameDuringAFrameResumesInTheNextOne) {
    Engine engine;
    auto& waiter = engine.SceneRoot().AddChild("W").AddComponent<FrameWaiter>();
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.1);
    }
    EXPECT_EQ(waiter.frames, (std::vector<uint64_t>{1, 2, 3}));
}

class CrossFadeTest : public SceneFixture {};

TEST_F(CrossFadeTest, OpacityMovesLinearlyInGameTimeFromItsCurrentValue) {
    auto& image = MakeObject("Image").AddComponent<ImageWidget>();
    image.SetOpacity(0.2f);
    StepFrames(1);
    image.CrossFadeOpacity(1.0f, 2.0f);
    EXPECT_TRUE(image.IsFading());
    EXPECT_FLOAT_EQ(image.FadeTarget(), 1.0f);
    StepSeconds(1.0);
    // Half of the two seconds has passed: 0.2 + 0.8 / 2 = 0.6. The tolerance leaves room for whole
    // frames.
    EXPECT_NEAR(image.Opacity(), 0.6f, 0.02f);
    image.CrossFadeOpacity(0.0f, 1.0f);  // a new fade starts from where the old one stood
    StepSeconds(0.5);
    EXPECT_NEAR(image.Opacity(), 0.3f, 0.03f);
    StepSeconds(0.6);
    EXPECT_EQ(image.Opacity(), 0.0f);
    EXPECT_FALSE(image.IsFading());
    image.CrossFadeOpacity(0.7f, 0.0f);  // no duration: at once
    EXPECT_FLOAT_EQ(image.Opacity(), 0.7f);
}

TEST_F(CrossFadeTest, AWidgetThatGoesAwayMidFadeIsDropped) {
    SceneObject& object = MakeObject("Image");
    object.AddComponent<ImageWidget>().CrossFadeOpacity(0.0f, 1.0f);
    StepFrames(2);
    object.Destroy();
    // Runs past the fade's one second, so its end also falls after the widget is gone.
    StepSeconds(1.5);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

}  // namespace
}  // namespace wf
