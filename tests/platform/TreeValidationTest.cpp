/*
 * Breaks a small scene tree one link at a time behind the engine's back and checks that
 * ValidateTree reports the damage in the expected words. Each entry of the corruption table
 * reaches private state through TreeTamper and returns a closure that undoes the change, which
 * must run before the next case or the teardown sees the tree. The remaining tests cover objects
 * waiting for destruction, the limit on the report's length and the check a validating build makes
 * after a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Check.h"
#include "platform/Engine.h"
#include "tests/support/SceneFixture.h"

namespace wf {

// The test's way into the state the engine's classes keep to themselves: it breaks one
// link, and the test mends it again before the engine tears the tree down.
struct TreeTamper {
    // These accessors return references, so an assignment through them lands in the object's own
    // field.
    static SceneObject*& Parent(SceneObject& o) { return o.parent_; }
    static std::vector<std::shared_ptr<SceneObject>>& Children(SceneObject& o) {
        return o.children_;
    }
    // Writing the field directly goes round the setters, which refuse NaN and infinity and
    // normalise rotations.
    static glm::vec3& Position(SceneObject& o) { return o.localPosition_; }
    static glm::quat& Rotation(SceneObject& o) { return o.localRotation_; }
    static int& SubtreeUpdaters(SceneObject& o) { return o.updatersInSubtree_; }
    static Engine*& EngineOf(SceneObject& o) { return o.engine_; }
    static SceneObject*& Owner(Component& c) { return c.owner_; }
    static bool& Active(Component& c) { return c.active_; }
    static std::vector<SequenceId>& Sequences(Component& c) { return c.sequences_; }
};

namespace {

using test::SceneFixture;

// Overriding OnUpdate is what makes this the one component counted as an updater under Panel;
// Plain overrides nothing and is not counted.
class Ticker : public Component {
  protected:
    void OnUpdate() override {}
};
class Plain : public Component {};

// Panel (with a Ticker) holds Title and Body (with a Plain); Other stands beside it.
struct Tree {
    SceneObject* panel = nullptr;
    SceneObject* title = nullptr;
    SceneObject* body = nullptr;
    SceneObject* other = nullptr;
    Plain* plain = nullptr;
};

class TreeValidationTest : public SceneFixture {
  protected:
    TreeValidationTest() {
        t_.panel = &MakeObject("Panel");
        t_.panel->AddComponent<Ticker>();
        t_.title = &t_.panel->AddChild("Title");
        t_.body = &t_.panel->AddChild("Body");
        t_.plain = &t_.body->AddComponent<Plain>();
        t_.other = &MakeObject("Other");
        // This is frame 1 for every test here; the frame number expected in the validating build's
        // message counts from it.
        StepFrames(1);
    }
    Tree t_;
};

// One broken link. Break returns what mends it.
struct Corruption {
    const char* name;
    // The const covers only the pointers in Tree, so the objects behind them can still be changed.
    std::function<std::function<void()>(const Tree&)> Break;
    const char* fault;  // the validator's line for it
};

// Copies the value now and keeps a reference to the place, so it must be called before the change,
// and the place must outlive the returned closure.
template <typename V>
std::function<void()> Restore(V& place) {
    return [&place, old = place] { place = old; };
}

const Corruption kCorruptions[] = {
    {"a child names another parent",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::Parent(*t.title));
         // Title stays in Panel's child list, so the two directions of the link disagree. The
         // expected path still reads Panel/Title because it follows the lists, not the parent
         // pointer.
         TreeTamper::Parent(*t.title) = t.other;
         return mend;
     },
     "\"Panel/Title\" names \"Other\" as its parent, but is listed by another"},
    {"a child listed twice",
     [](const Tree& t) {
         auto& children = TreeTamper::Children(*t.panel);
         // The front child is Title, so Panel now lists it first and last; popping the last entry
         // removes just the extra one.
         children.push_back(children.front());
         return std::function<void()>([&children] { children.pop_back(); });
     },
     "\"Panel/Title\" is reached twice (listed twice, or in a cycle of parents)"},
    {"a cycle",
     [](const Tree& t) {
         auto& children = TreeTamper::Children(*t.title);
         // Panel is the first child of its own parent, so Title now lists Panel, which lists
         // Title. The entries are shared pointers, so until the pop the two also keep each other
         // alive.
         children.push_back(TreeTamper::Children(*t.panel->Parent()).front());
         return std::function<void()>([&children] { children.pop_back(); });
     },
     "\"Panel/Title/Panel\" is reached twice (listed twice, or in a cycle of parents)"},
    {"a position that is not a number",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::Position(*t.body));
         TreeTamper::Position(*t.body).y = std::numeric_limits<float>::quiet_NaN();
         return mend;
     },
     "\"Panel/Body\" has a transform that is not finite"},
    {"a rotation that is not normalised",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::Rotation(*t.body));
         // The quaternion is finite but has length 2, so it gets past the check for finite numbers
         // and fails the one for length.
         TreeTamper::Rotation(*t.body) = glm::quat(2.0f, 0.0f, 0.0f, 0.0f);
         return mend;
     },
     "\"Panel/Body\" has a rotation that is not of length 1"},
    {"a component that names another owner",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::Owner(*t.plain));
         TreeTamper::Owner(*t.plain) = t.other;
         return mend;
     },
     "\"Panel/Body\" lists a Plain that names another owner"},
    {"an updater count that is off",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::SubtreeUpdaters(*t.panel));
         // The Ticker on Panel makes the true count 1, so the stored count becomes 2, as the
         // message says.
         ++TreeTamper::SubtreeUpdaters(*t.panel);
         return mend;
     },
     "\"Panel\" counts 2 components that update in its subtree, but has 1"},
    {"an object of no engine",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::EngineOf(*t.title));
         TreeTamper::EngineOf(*t.title) = nullptr;
         return mend;
     },
     "\"Panel/Title\" is in a live scene, but names another engine or none"},
    {"a component left inactive",
     [](const Tree& t) {
         auto mend = Restore(TreeTamper::Active(*t.plain));
         TreeTamper::Active(*t.plain) = false;
         return mend;
     },
     "\"Panel/Body\" has a Plain that is enabled and shown, but not active"},
    {"a sequence id never handed out",
     [](const Tree& t) {
         auto& ids = TreeTamper::Sequences(*t.plain);
         ids.push_back(SequenceId{1000, 1});
         return std::function<void()>([&ids] { ids.pop_back(); });
     },
     "\"Panel/Body\" has a Plain holding a sequence id that was never handed out"},
};

// Each broken link is found and named, and only it: the sound tree reports nothing
// before and after.
TEST_F(TreeValidationTest, EachBrokenLinkIsNamed) {
    ASSERT_EQ(engine().ValidateTree(true), std::vector<std::string>{});
    for (const Corruption& corruption : kCorruptions) {
        SCOPED_TRACE(corruption.name);
        const auto mend = corruption.Break(t_);
        const auto faults = engine().ValidateTree();
        // Mending comes before the assertions because a failed ASSERT leaves the test at once and
        // would hand a broken tree to the teardown.
        mend();
        ASSERT_FALSE(faults.empty());
        // The first fault is the one compared, so the order in which the validator reports matters
        // if one broken link trips several checks.
        EXPECT_EQ(faults.front(), corruption.fault);
        EXPECT_EQ(engine().ValidateTree(true), std::vector<std::string>{});
    }
}

// Between frames, what was destroyed waits in the tree for the frame's end; after a
// frame nothing destroyed may be left.
TEST_F(TreeValidationTest, WhatWaitsForDestructionIsSoundOnlyUntilTheFrameEnds) {
    t_.body->Destroy();
    // The Plain belongs to Body and goes with it, so the pointer is cleared before it can dangle.
    t_.plain = nullptr;
    EXPECT_TRUE(engine().ValidateTree().empty());
    // Passing true asks for the state expected after a frame, so the same tree that passed the
    // line above now has two faults.
    EXPECT_EQ(engine().ValidateTree(true),
              (std::vector<std::string>{
                  "\"Panel/Body\" was destroyed, but is still in the tree after the frame",
                  "the destruction queue is not empty after the frame"}));
    StepFrames(1);
    EXPECT_TRUE(engine().ValidateTree(true).empty());
    EXPECT_EQ(t_.panel->ChildCount(), 1u);
}

// A tree broken everywhere yields a bounded report.
TEST_F(TreeValidationTest, TheReportIsBounded) {
    // The rows must yield enough faults to fill the report; raising kMaxTreeFaults beyond that
    // needs more rows here.
    for (int i = 0; i < 50; ++i) {
        TreeTamper::Position(t_.other->AddChild("Row" + std::to_string(i))).x =
            std::numeric_limits<float>::infinity();
    }
    EXPECT_EQ(engine().ValidateTree().size(), Engine::kMaxTreeFaults);
    // The rows are Other's only children, so this loop makes every broken position finite again.
    for (const auto& row : t_.other->Children()) {
        TreeTamper::Position(*row).x = 0.0f;
    }
}

#if defined(WF_VALIDATE)
// Record is passed as a plain function and can capture nothing, so what it collects lives at
// namespace scope and is cleared when the test starts.
std::vector<CheckFailure> reported;
void Record(const CheckFailure& failure) {
    reported.push_back(failure);
}
#endif

// In a validating build the engine checks the tree after every frame and hands what it
// finds to the check handler.
TEST_F(TreeValidationTest, AValidatingBuildChecksEveryFrame) {
#if defined(WF_VALIDATE)
    reported.clear();
    const CheckHandler previous = SetCheckHandler(&Record);
    StepFrames(1);
    EXPECT_TRUE(reported.empty());
    // This link stays broken while a whole frame runs, and the exact message below allows for one
    // fault only. Reordering the table changes which corruption is used here.
    const auto mend = kCorruptions[0].Break(t_);
    StepFrames(1);
    mend();
    // Frame 4 runs on the mended tree and must add no report, which is why exactly one is
    // expected, from frame 3.
    StepFrames(1);
    // The previous handler goes back before the assertions, so a failing one cannot leave Record
    // installed for later tests.
    SetCheckHandler(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_STREQ(reported[0].condition, "the scene tree is sound");
    EXPECT_EQ(reported[0].message, "after frame 3:\n  " + std::string(kCorruptions[0].fault));
#else
    GTEST_SKIP() << "the engine checks its tree every frame only in a validating build";
#endif
}

}  // namespace
}  // namespace wf
