/*
 * Pins down the order in which the engine calls component hooks and the moment its deferred work
 * takes effect. The tests build small trees, step frames by hand and compare a shared journal,
 * filled by Recorder components, with the expected calls. Adding a component or starting a
 * sequence acts at once, while start hooks, updates, destruction and scene changes wait for the
 * next step. Where a test clears the journal or steps a frame therefore decides what it proves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Engine.h"
#include "platform/TextLabel.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

// Records its hooks into a shared journal.
class Recorder : public Component {
  public:
    // The name prefixes each entry, so several recorders can share one journal and still be told
    // apart. The journal is held by bare pointer and must outlive the component, whose last
    // entries come during teardown.
    explicit Recorder(std::vector<std::string>* journal, std::string name = "r")
        : journal_(journal), name_(std::move(name)) {}

  protected:
    void OnCreate() override { journal_->push_back(name_ + ".create"); }
    void OnEnable() override { journal_->push_back(name_ + ".enable"); }
    void OnStart() override { journal_->push_back(name_ + ".start"); }
    void OnUpdate() override { journal_->push_back(name_ + ".update"); }
    void OnDisable() override { journal_->push_back(name_ + ".disable"); }
    void OnDestroy() override { journal_->push_back(name_ + ".destroy"); }

  private:
    std::vector<std::string>* journal_;
    std::string name_;
};

// Overrides no hook at all, which makes it the counterexample to Recorder wherever the engine
// treats components by the hooks they have.
class Quiet : public Component {};

// The traits answer at compile time from the type alone, and they see Recorder's overrides
// although those are protected.
TEST(OverridesUpdate, TellsComponentsThatUpdateFromOthers) {
    EXPECT_TRUE(OverridesUpdate<Recorder>::value);
    EXPECT_FALSE(OverridesUpdate<Quiet>::value);
    EXPECT_TRUE(OverridesStart<Recorder>::value);
    EXPECT_FALSE(OverridesStart<Quiet>::value);
}

class EngineTest : public SceneFixture {
  protected:
    // The engine's teardown still writes to the journal, so it goes first.
    ~EngineTest() override { engine_.reset(); }
    // A member of the derived fixture is destroyed before the base's members, so without the reset
    // above the recorders would write their disable and destroy entries into a dead vector.
    std::vector<std::string> journal;
};

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
    auto& obj = MakeObject("a");
    obj.AddComponent<Recorder>(&journal);
    // Create and enable have run inside AddComponent, before any frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
    StepFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.update",
                                                 "r.update"}));
    journal.clear();
    obj.Hide();
    StepFrames(1);
    obj.Show();
    StepFrames(1);
    // Showing the object again enables it but does not start it a second time, and the frame
    // stepped while it was hidden adds no update.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.disable", "r.enable", "r.update"}));
    journal.clear();
    obj.Destroy();
    EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
    StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.disable", "r.destroy"}))
        << "an object marked for destruction is no longer updated";
    EXPECT_EQ(root().ChildCount(), 0u);
}

// The frame walk keeps count of which objects and subtrees hold updating components; the
// count must follow components that come and go and subtrees that move.
TEST_F(EngineTest, EveryUpdatingComponentRunsAsComponentsComeAndGoAndSubtreesMove) {
    auto& a = MakeObject("a");
    auto& b = MakeObject("b");
    auto& leaf = a.AddChild("x").AddChild("leaf");
    leaf.AddComponent<Quiet>();
    auto& first = leaf.AddComponent<Recorder>(&journal, "first");
    StepFrames(1);
    journal.clear();

    leaf.AddComponent<Recorder>(&journal, "second");  // a second updater on the same object
    first.Destroy();
    // In the first of these frames the component marked for destruction gets no update, but its
    // disable and destroy come only after the new one has started and updated. The second frame
    // then holds a single update.
    StepFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"second.create", "second.enable",
                                                 "second.start", "second.update",
                                                 "first.disable", "first.destroy",
                                                 "second.update"}));
    journal.clear();

    // Moving a subtree is no disable and enable: the journal below has no such entries for
    // "second". Its update now follows that of "onA", because a stands before b under the root.
    b.AddChild(a.Children()[0]);  // the subtree with the updater moves from a to b
    a.AddComponent<Recorder>(&journal, "onA");
    StepFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"onA.create", "onA.enable", "onA.start",
                                                 "onA.update", "second.update"}));
    journal.clear();

    // Destroys "x", the parent of the updating leaf, so the hooks of a component deeper in the
    // subtree must run too, and the walk must stop counting on it.
    b.Children()[0]->Destroy();
    StepFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"onA.update", "second.disable",
                                                 "second.destroy", "onA.update"}));
}

// A component without a start or frame hook is started as it is enabled; one with a
// start hook waits for the start phase, also when it comes in the same pass.
TEST_F(EngineTest, OnlyComponentsWithAStartOrFrameHookWaitForTheStartPhase) {
    // The object has already lived through a frame when the components arrive, so Started() tells
    // about the components and not about a new object.
    SceneObject& object = MakeObject("o");
    StepFrames(1);
    auto& quiet = object.AddComponent<Quiet>();
    auto& recorder = object.AddComponent<Recorder>(&journal);
    EXPECT_TRUE(quiet.Started());
    EXPECT_FALSE(recorder.Started());
    StepFrames(1);
    EXPECT_TRUE(recorder.Started());
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable", "r.start", "r.update"}));
}

TEST_F(EngineTest, HiddenParentKeepsChildInactive) {
    auto& parent = MakeObject("p");
    parent.Hide();
    auto& child = parent.AddChild("c");
    child.AddComponent<Recorder>(&journal);
    StepFrames(1);
    // Under a hidden parent even the create hook is held back. It runs together with enable inside
    // Show(), without waiting for a frame.
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(child.ShownSelf());
    EXPECT_FALSE(child.ShownInHierarchy());
    parent.Show();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
}

// A component whose sequences write what they see.
class Waiter : public Component {
  public:
    std::vector<std::string> seen;
    // "begin" is written inside StartSequence, since the body runs up to its first wait at once.
    // The second entry carries the frame number, so a test can check the exact frame of the
    // resume.
    Sequence Timed(double seconds) {
        seen.push_back("begin");
        co_await WaitSeconds(seconds);
        seen.push_back("after " + std::to_string(GetEngine().GetTime().frameCount));
    }
    Sequence Failing() {
        co_await NextFrame();
        throw PlatformError("boom in a sequence");
    }
    Sequence Forever() {
        for (;;) {
            seen.push_back("tick");
            co_await WaitSeconds(1);
        }
    }
};

TEST_F(EngineTest, SequenceWaitsCountGameTime) {
    auto& w = MakeObject("w").AddComponent<Waiter>();
    w.StartSequence(w.Timed(1.0));
    EXPECT_EQ(w.seen, (std::vector<std::string>{"begin"}));
    // A frame is 1/30 s, so after 29 frames about 0.967 s have passed and the wait of 1 s is still
    // open; the 30th ends it.
    StepFrames(29);
    EXPECT_EQ(w.seen.size(), 1u);
    StepFrames(1);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"begin", "after 30"}));
}

TEST_F(EngineTest, ZeroOrNegativeWaitResumesNextFrame) {
    for (double wait : {0.0, -3.0}) {
        auto& w = MakeObject("w").AddComponent<Waiter>();
        // The second round starts one frame later than the first, so the expected number is
        // counted from the current frame and not from zero.
        const auto frame = engine().GetTime().frameCount;
        w.StartSequence(w.Timed(wait));
        StepFrames(1);
        ASSERT_EQ(w.seen.size(), 2u);
        EXPECT_EQ(w.seen[1], "after " + std::to_string(frame + 1));
    }
}

TEST_F(EngineTest, TimeScaleSlowsSequences) {
    // At half scale each frame adds 1/60 s of game time, so the wait of 1 s takes 60 frames
    // instead of 30.
    engine().SetTimeScale(0.5f);
    auto& w = MakeObject("w").AddComponent<Waiter>();
    w.StartSequence(w.Timed(1.0));
    StepFrames(59);
    EXPECT_EQ(w.seen.size(), 1u);
    StepFrames(1);
    EXPECT_EQ(w.seen.size(), 2u);
}

TEST_F(EngineTest, SequencesEndWithDisableAndDestroy) {
    auto& obj = MakeObject("w");
    auto& w = obj.AddComponent<Waiter>();
    w.StartSequence(w.Forever());
    StepSeconds(2);
    // One tick comes at the start, one after 1 s and one after 2 s.
    EXPECT_EQ(w.seen.size(), 3u);
    w.SetEnabled(false);
    StepSeconds(3);
    EXPECT_EQ(w.seen.size(), 3u);
    // Disabling takes the sequence out of the waiting list; it is not merely skipped when its time
    // comes.
    EXPECT_EQ(engine().Sequences().WaitingCount(), 0u);
}

TEST_F(EngineTest, FailingSequenceIsLoggedAndEndsAlone) {
    auto& w = MakeObject("w").AddComponent<Waiter>();
    w.StartSequence(w.Failing());
    w.StartSequence(w.Forever());
    StepSeconds(1.5);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "boom in a sequence"));
    // The ticks at 0 s and 1 s; the failure of the sibling on the same component fell in between,
    // on the first frame.
    EXPECT_EQ(w.seen.size(), 2u) << "the other sequence goes on";
}

class ThrowsOnStart : public Component {
  protected:
    void OnStart() override { throw PlatformError("start failed"); }
};

TEST_F(EngineTest, FailingHookIsLoggedAndTheFrameGoesOn) {
    MakeObject("bad").AddComponent<ThrowsOnStart>();
    MakeObject("good").AddComponent<Recorder>(&journal);
    StepFrames(1);
    // The whole list is compared, so the failure must be logged exactly once. The failing object
    // stands first, which means its exception must not keep later objects from starting and
    // updating.
    EXPECT_EQ(log().Messages(LogLevel::Error), (std::vector<std::string>{"start failed"}));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "r.update"), journal.end());
}

TEST_F(EngineTest, RefKnowsWhenItsTargetIsGone) {
    auto& obj = MakeObject("label");
    Ref<TextLabel> ref = obj.AddComponent<TextLabel>();
    EXPECT_TRUE(ref);
    obj.Destroy();
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    StepFrames(1);
    EXPECT_FALSE(ref);
    // Using a reference whose target is gone throws instead of reaching into freed memory, and a
    // reference that was never set does the same through Required().
    EXPECT_THROW(ref->SetText("x"), PlatformError);
    Ref<TextLabel> unset;
    EXPECT_THROW(unset.Required(), PlatformError);
}

TEST_F(EngineTest, ButtonPressRunsEachHandlerBehindTheBoundary) {
    auto& obj = MakeObject("button");
    auto& button = obj.AddComponent<Button>();
    int calls = 0;
    // The throwing handler is added first, so the count of 1 shows that the handlers after it
    // still run.
    button.onPress.Add([&] { throw PlatformError("handler failed"); });
    button.onPress.Add([&] { ++calls; });
    engine().QueueInput([&] { button.Press(); });
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "handler failed"));
    obj.Hide();
    // A press on a hidden button is refused, and the return value says so.
    EXPECT_FALSE(button.Press());
}

TEST_F(EngineTest, DropdownPickFiresCodeDoesNot) {
    auto& dd = MakeObject("dd").AddComponent<Dropdown>();
    dd.options = {"a", "b", "c"};
    std::vector<int> picks;
    dd.onChange.Add([&](int i) { picks.push_back(i); });
    // Setting the index from code is silent, while Pick stands for the user's choice and fires
    // onChange. Index 7 lies outside the three options, so Pick refuses it and fires nothing; -1
    // means no selection and gives an empty text.
    dd.SetSelectedIndex(2);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(dd.Pick(1));
    EXPECT_FALSE(dd.Pick(7));
    EXPECT_EQ(picks, std::vector<int>{1});
    dd.SetSelectedIndex(-1);
    EXPECT_EQ(dd.SelectedText(), "");
}

TEST_F(EngineTest, SceneChangeKeepsOnlyKeptObjects) {
    engine().RegisterScene(0, "Start", [&](Engine&, SceneObject& r) {
        r.AddChild("carrier").AddComponent<Recorder>(&journal, "carrier");
        r.AddChild("other").AddComponent<Recorder>(&journal, "other");
    });
    engine().RegisterScene(1, "Story", [&](Engine&, SceneObject& r) {
        r.AddChild("story").AddComponent<Recorder>(&journal, "story");
    });
    engine().LoadScene(0);
    StepFrames(1);
    EXPECT_EQ(engine().CurrentSceneName(), "Start");
    engine().KeepAcrossScenes(*engine().FindObject("carrier"));
    engine().LoadScene(1);
    // Cleared after the call to LoadScene, so the "other.destroy" found below must come from the
    // step: the old scene is torn down there and not in the call.
    journal.clear();
    StepFrames(1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_NE(engine().FindObject("carrier"), nullptr);
    EXPECT_EQ(engine().FindObject("other"), nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "other.destroy"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "carrier.destroy"), journal.end());
    EXPECT_EQ(engine().SceneChangeCount(), 2u);
    // An index without a registered scene is refused by the call itself, before any frame.
    EXPECT_THROW(engine().LoadScene(7), PlatformError);
}

TEST_F(EngineTest, FindsByTypeTagNameAndSkipsHidden) {
    auto& a = MakeObject("a");
    a.SetTag("XRController");
    a.AddChild("inner").AddComponent<TextLabel>("inner");
    auto& b = MakeObject("b");
    b.AddComponent<TextLabel>("b");
    // The search goes down into a before it reaches b, so the nested label wins over the one
    // nearer to the root. Once a is hidden, its whole subtree drops out of the search, by type as
    // well as by tag.
    EXPECT_EQ(engine().FindFirst<TextLabel>()->text, "inner");
    a.Hide();
    EXPECT_EQ(engine().FindFirst<TextLabel>()->text, "b");
    EXPECT_EQ(engine().FindWithTag("XRController"), nullptr);
    a.Show();
    EXPECT_EQ(engine().FindWithTag("XRController"), &a);
    EXPECT_EQ(a.FindChild("inner")->Name(), "inner");
    // A slash in the name leads from parent to child.
    EXPECT_EQ(engine().FindObject("a/inner"), a.FindChild("inner"));
}

TEST_F(EngineTest, InstantiateAppendsAndRemovalIsDeferred) {
    auto& list = MakeObject("list");
    // A template is a function that builds a new object on each call, so the instances share
    // nothing.
    Template card = [] {
        auto o = SceneObject::Make("card");
        o->AddComponent<TextLabel>();
        return o;
    };
    engine().Instantiate(card, list);
    engine().Instantiate(card, list);
    list.DestroyChildren();
    engine().Instantiate(card, list);
    // The first two cards are marked but stay in the list until the frame ends, so 2 + 1 are
    // counted here. The third was added after the marking and is the one that survives.
    EXPECT_EQ(list.ChildCount(), 3u);
    StepFrames(1);
    EXPECT_EQ(list.ChildCount(), 1u);
}

}  // namespace
}  // namespace wf
