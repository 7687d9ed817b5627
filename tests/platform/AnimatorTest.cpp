/*
 * Drives a small state machine through triggers and checks its state, its change events and its
 * record of triggers. The fixture builds Idle, Talking and Waving with their transitions and
 * collects each change as "from>to", so a test can compare the whole path at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

class AnimatorTest : public SceneFixture {
  protected:
    AnimatorTest() : animator(MakeObject("Model").AddComponent<Animator>()) {
        animator.AddTransition("Idle", "isTalking", "Talking");
        animator.AddTransition("Talking", "stopTalking", "Idle");
        animator.AddTransition("", "wave", "Waving");  // from any state
        // The callback writes to `changes`, which is declared after `animator`; no trigger may
        // fire before the constructor ends.
        animator.onStateChanged.Add([this](const std::string& from, const std::string& to) {
            changes.push_back(from + ">" + to);
        });
    }
    Animator& animator;
    std::vector<std::string> changes;
};

TEST_F(AnimatorTest, TriggersMoveTheMachineAndAreRecorded) {
    EXPECT_EQ(animator.CurrentState(), "Idle");
    StepFrames(2);
    animator.SetTrigger("stopTalking");  // no transition from Idle: recorded, not taken
    animator.SetTrigger("isTalking");
    animator.SetTrigger("wave");
    animator.SetTrigger("isTalking");  // none from Waving
    // Of the four triggers the second and third move the machine: Idle to Talking, then Talking to
    // Waving.
    EXPECT_EQ(animator.CurrentState(), "Waving");
    EXPECT_EQ(changes, (std::vector<std::string>{"Idle>Talking", "Talking>Waving"}));
    ASSERT_EQ(animator.Fired().size(), 4u);
    EXPECT_FALSE(animator.Fired()[0].taken);
    EXPECT_TRUE(animator.Fired()[1].taken);
    EXPECT_EQ(animator.Fired()[1].frame, 2u);
    // Counts the taken and the untaken one alike.
    EXPECT_EQ(animator.FiredCount("isTalking"), 2u);
    EXPECT_EQ(animator.LastTrigger(), "isTalking");
    // A trigger that some transition uses gives no warning, even when the current state has none
    // for it.
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(AnimatorTest, AnUnknownTriggerIsRecordedAndWarned) {
    animator.SetTrigger("dance");
    EXPECT_EQ(animator.FiredCount("dance"), 1u);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    EXPECT_TRUE(
        log().Contains(LogLevel::Warning, "The animator on \"Model\" has no trigger \"dance\""));
}

}  // namespace
}  // namespace wf
