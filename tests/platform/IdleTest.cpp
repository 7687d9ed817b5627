/*
 * Checks when the engine has a frame to run and when it may rest, and how a host loop turns that
 * into sleeping and stepping. A change to the scene is drawn with its own frame and the one after;
 * then NextFrameDue() reports no running frame and gives the seconds until the earliest timed
 * wait, or infinity. FramePacer takes that answer after a frame and tells the host how long to
 * wait and how much time the next step covers. Its own test feeds it hand-made answers, without an
 * engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/FramePacer.h"
#include "platform/ImageWidget.h"
#include "platform/LineRenderer.h"
#include "platform/Sequence.h"
#include "platform/TextLabel.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;
// As a number of seconds until the next frame, infinity means that nothing will come due by
// itself.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Counts the frames handed to it.
class CountingSink : public FrameSink {
  public:
    void OnFrame(Engine&) override { ++frames; }
    int frames = 0;
};

// Runs sequences, as a scene's component would.
class Runner : public Component {
  public:
    SequenceId Run(Sequence sequence) { return StartSequence(std::move(sequence)); }
};

// Notes the game time after a wait of `seconds`.
Sequence NoteAfter(double seconds, const Engine& engine, std::vector<double>& resumed) {
    // A coroutine keeps its reference parameters as references, so the engine and the vector must
    // outlive the sequence. A local vector in the test is enough while no frame is stepped after
    // it is gone.
    co_await WaitSeconds(seconds);
    resumed.push_back(engine.GetTime().time);
}

// The count goes up after each resume, so with a count of 3 the sequence waits for three frames
// and ends in the third.
Sequence CountFrames(int& frames, int count) {
    for (; frames < count; ++frames) {
        co_await NextFrame();
    }
}

class IdleTest : public SceneFixture {
  protected:
    // Steps until the engine rests (at most `limit` frames) and says how many it took.
    int StepUntilRest(int limit = 10) {
        // Asks before it steps, so an engine already at rest gives 0. Only the running flag
        // counts: a timed wait may still be open. Reaching the limit is not reported as a failure,
        // the limit itself is returned.
        for (int i = 0; i < limit; ++i) {
            if (!engine().NextFrameDue().running) {
                return i;
            }
            StepFrames(1);
        }
        return limit;
    }
};

TEST_F(IdleTest, AChangeIsDrawnWithTheFrameAfterItThenTheEngineRests) {
    auto& box = MakeObject("Box");
    auto& label = MakeObject("Label").AddComponent<TextLabel>("Hello");
    auto& image = MakeObject("Image").AddComponent<ImageWidget>();
    auto& line = MakeObject("Line").AddComponent<LineRenderer>();
    line.SetPosition(1, {1, 0, 0});
    // Building the scene is a change as well; it must be drawn and done before the cases start, or
    // it would be taken for theirs.
    StepUntilRest();

    // The cases run in order on the same objects and build on one another: "the same place again"
    // needs the move before it, and the destroyed child is the one added just before. Reordering
    // them changes what they test.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    // Setting a value to what it already is must not count as a change. For the fill the clamped
    // values are compared: -3 takes it from 0.25 down to the lower end, and -1 then ends at the
    // same place. Queued input counts even if its handler does nothing.
    const Case cases[] = {
        {"a move",
         [&] {
             box.SetLocalPosition({1, 2, 3});
         },
         true},
        {"the same place again",
         [&] {
             box.SetLocalPosition({1, 2, 3});
         },
         false},
        {"a turn",
         [&] {
             box.RotateLocal({0, 90, 0});
         },
         true},
        {"a scale",
         [&] {
             box.SetLocalScale({2, 2, 2});
         },
         true},
        {"the same world place", [&] { box.SetWorldPosition(box.WorldPosition()); }, false},
        {"hidden", [&] { box.Hide(); }, true},
        {"hidden again", [&] { box.Hide(); }, false},
        {"a new text", [&] { label.SetText("Olá"); }, true},
        {"the same text", [&] { label.SetText("Olá"); }, false},
        {"an opacity", [&] { label.SetOpacity(0.5f); }, true},
        {"a fill", [&] { image.SetFillAmount(0.25f); }, true},
        {"a fill below the start", [&] { image.SetFillAmount(-3.0f); }, true},
        {"a fill clamped to the same", [&] { image.SetFillAmount(-1.0f); }, false},
        {"a line point",
         [&] {
             line.SetPosition(0, {0, 1, 0});
         },
         true},
        {"a new child", [&] { box.AddChild("Child"); }, true},
        {"a destroyed child", [&] { box.Child(0).Destroy(); }, true},
        {"a component switched off", [&] { image.SetEnabled(false); }, true},
        {"a new screen size",
         [&] {
             engine().Touches().screenSize = {100, 200};
         },
         true},
        {"input", [&] { engine().QueueInput([] {}); }, true},
        {"nothing", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the change, since the version is compared over the frames that follow it.
        const uint64_t version = engine().PictureVersion();
        c.change();
        StepFrames(1);
        EXPECT_EQ(engine().PictureChanged(), c.changes);
        if (!c.changes) {
            EXPECT_EQ(engine().PictureVersion(), version);
            EXPECT_FALSE(engine().NextFrameDue().running);
            continue;
        }
        EXPECT_TRUE(engine().NextFrameDue().running) << "the frame after a change follows it";
        StepFrames(1);
        EXPECT_TRUE(engine().PictureChanged()) << "and is drawn too";
        // One step up for the frame with the change and one for the frame after it.
        EXPECT_EQ(engine().PictureVersion(), version + 2);
        EXPECT_FALSE(engine().NextFrameDue().running);
        // The third frame draws nothing, and without timed waits there is no next one due.
        StepFrames(1);
        EXPECT_FALSE(engine().PictureChanged());
        EXPECT_EQ(engine().NextFrameDue().seconds, kInfinity);
    }
}

TEST_F(IdleTest, TheFrameSinkGetsOnlyFramesToDraw) {
    CountingSink sink;
    engine().SetFrameSink(&sink);
    auto& box = MakeObject("Box");
    StepUntilRest();
    const int drawn = sink.frames;
    StepFrames(5);
    // Five frames were stepped and none reached the sink, as nothing had changed.
    EXPECT_EQ(sink.frames, drawn);
    box.SetLocalPosition({0, 1, 0});
    StepFrames(5);
    EXPECT_EQ(sink.frames, drawn + 2);
    // The sink is a local and dies before the fixture's engine, which must not keep a pointer to
    // it.
    engine().SetFrameSink(nullptr);
}

TEST_F(IdleTest, TimedWaitsTellWhenTheNextFrameIsDue) {
    auto& runner = MakeObject("Runner").AddComponent<Runner>();
    std::vector<double> resumed;
    const SequenceId id = runner.Run(NoteAfter(2.0, engine(), resumed));
    StepUntilRest();
    const double now = engine().GetTime().time;
    // The sequence began at game time 0, so it is due at 2.0 and what remains is 2.0 less the time
    // already stepped.
    EXPECT_NEAR(engine().NextFrameDue().seconds, 2.0 - now, 1e-5);

    engine().SetTimeScale(0.5f);
    // The answer is in seconds of the clock, so the remaining game time is divided by the scale:
    // 1.9 s left at half scale makes 3.8 s.
    EXPECT_NEAR(engine().NextFrameDue().seconds, (2.0 - now) * 2.0, 1e-5)
        << "game time runs at half the pace of the clock";
    engine().SetTimeScale(0.0f);
    EXPECT_EQ(engine().NextFrameDue().seconds, kInfinity) << "game time stands still";
    engine().SetTimeScale(1.0f);

    runner.StopSequence(id);
    EXPECT_FALSE(engine().NextFrameDue().running);
    EXPECT_EQ(engine().NextFrameDue().seconds, kInfinity) << "a stopped sequence wakes nothing";
    EXPECT_TRUE(resumed.empty());
}

TEST_F(IdleTest, WhatRunsKeepsTheFramesComing) {
    auto& runner = MakeObject("Runner").AddComponent<Runner>();
    int frames = 0;
    runner.Run(CountFrames(frames, 3));
    EXPECT_TRUE(engine().NextFrameDue().running) << "a sequence waits for the next frame";
    EXPECT_GE(StepUntilRest(), 3);
    EXPECT_EQ(frames, 3);

    auto& label = MakeObject("Label").AddComponent<TextLabel>("Fading");
    StepUntilRest();
    label.CrossFadeOpacity(0.0f, 1.0f);
    EXPECT_TRUE(engine().NextFrameDue().running) << "a fade that begins between frames";
    const int fadeFrames = StepUntilRest(100);
    // A fade of 1 s takes 30 frames of 1/30 s and one more follows the last change, so about 31
    // are expected, with two frames of leeway.
    EXPECT_NEAR(fadeFrames, 1.0 / kFrame + 1.0, 2.0) << "a fade runs for its length, then rests";
    EXPECT_EQ(label.Opacity(), 0.0f);

    engine().RequestFrame();
    EXPECT_TRUE(engine().NextFrameDue().running);
    StepFrames(1);
    EXPECT_TRUE(engine().NextFrameDue().running)
        << "a request between frames lasts through the next one";
    StepFrames(1);
    EXPECT_FALSE(engine().NextFrameDue().running) << "and ends with it";

    const double now = engine().GetTime().time;
    // The later time is asked for first, so the nearer one must win by its value and not by its
    // order.
    engine().RequestFrameAt(now + 5.0);
    engine().RequestFrameAt(now + 3.0);
    EXPECT_NEAR(engine().NextFrameDue().seconds, 3.0, 1e-9) << "the earliest countdown";
    StepFrames(1);
    EXPECT_NEAR(engine().NextFrameDue().seconds, 3.0 - kFrame, 1e-6);
    StepFrames(1);
    // A requested time lasts through one further frame and is then dropped, the one at 5 s
    // included. Whoever counts down has to ask again from frame to frame.
    EXPECT_EQ(engine().NextFrameDue().seconds, kInfinity) << "not asked again";
    EXPECT_THROW(engine().RequestFrameAt(std::nan("")), PlatformError);
}

// A host loop's decisions with a clock the test steps: what waits comes due on time, and
// nothing runs between.
TEST_F(IdleTest, ALoopSleepsUntilAWaitComesDueAndWakesForInput) {
    auto& runner = MakeObject("Runner").AddComponent<Runner>();
    std::vector<double> resumed;
    runner.Run(NoteAfter(2.0, engine(), resumed));
    FramePacer pacer;
    double clock = 0.0;
    int frames = 0;
    // The step is taken from the pacer before AfterFrame notes the new time, because it covers the
    // span since the previous frame.
    const auto frame = [&] {
        engine().Step(pacer.StepAt(clock));
        pacer.AfterFrame(engine(), clock);
        ++frames;
    };
    // The host's clock moves on by the wait the pacer gives (a display frame while running).
    for (int i = 0; i < 100 && resumed.empty(); ++i) {
        const double wait = pacer.WaitFrom(clock);
        // While the sequence waits, an infinite wait would mean that the loop sleeps past it for
        // good.
        ASSERT_TRUE(std::isfinite(wait));
        clock += wait > 0.0 ? wait : 1.0 / 60.0;
        frame();
    }
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_NEAR(resumed[0], 2.0, 1.0 / 60.0) << "on time";
    // Running through 2 s at 60 frames a second would take about 120 frames.
    EXPECT_LE(frames, 8) << "the loop slept while the sequence waited";

    StepUntilRest();
    // StepUntilRest steps the engine past the pacer, which still holds the answer of an earlier
    // frame and has to be told that nothing is due now.
    pacer.AfterFrame(engine(), clock);
    EXPECT_EQ(pacer.WaitFrom(clock), kInfinity);
    clock += 30.0;
    pacer.Wake();
    EXPECT_EQ(pacer.WaitFrom(clock), 0.0) << "input wakes the loop";
    const double gameTime = engine().GetTime().time;
    frame();
    EXPECT_NEAR(engine().GetTime().time - gameTime, 30.0, 1e-9) << "the clock kept going";
}

TEST(FramePacer, WaitsAndSteps) {
    FrameDue running;
    running.running = true;
    FrameDue inTwo;
    inTwo.seconds = 2.0;
    // A default FrameDue is not running and has no time due.
    const FrameDue never;

    FramePacer pacer;
    EXPECT_EQ(pacer.WaitFrom(5.0), 0.0) << "the first frame is due at once";
    // With no earlier frame to measure from, the first step is a fixed length.
    EXPECT_EQ(pacer.StepAt(5.0), FramePacer::kFirstStep);

    struct Case {
        const char* what;
        FrameDue due;
        double later;  // when the host asks again, after the frame at 10 s
        double wait;
        double step;
    };
    // With the last frame at 10 s, "a wait, early" is due at 12 s and asked at 10.5 s: 1.5 s
    // remain and a step would cover 0.5 s. The longest step depends on the state: 3 s between
    // running frames are cut short, while a sleep of 100 s is covered in full and only a far
    // longer one is cut.
    const Case cases[] = {
        {"running, a display frame later", running, 1.0 / 60.0, 0.0, 1.0 / 60.0},
        {"running, held back by the display", running, 3.0, 0.0, FramePacer::kLongestRunningStep},
        {"a wait, early", inTwo, 0.5, 1.5, 0.5},
        {"a wait, due", inTwo, 2.0, 0.0, 2.0},
        {"a wait, late", inTwo, 2.5, 0.0, 2.5},
        {"nothing due", never, 100.0, kInfinity, 100.0},
        {"nothing due for very long", never, 5000.0, kInfinity, FramePacer::kLongestIdleStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets the pacer anew with a frame at 10 s, so one pacer serves them all.
        pacer.AfterFrame(c.due, 10.0);
        EXPECT_EQ(pacer.WaitFrom(10.0 + c.later), c.wait);
        EXPECT_NEAR(pacer.StepAt(10.0 + c.later), c.step, 1e-9);
    }

    pacer.AfterFrame(never, 10.0);
    pacer.Wake();
    EXPECT_EQ(pacer.WaitFrom(10.0), 0.0);
    EXPECT_NEAR(pacer.StepAt(12.0), 2.0, 1e-9) << "a woken sleep covers its whole time";
    pacer.AfterFrame(never, 12.0);
    EXPECT_EQ(pacer.WaitFrom(12.0), kInfinity) << "a frame ends the wake";
    // The last frame was at 12 s, so the plain difference would be -1 s. The engine refuses steps
    // that are not positive, hence the small one.
    EXPECT_EQ(pacer.StepAt(11.0), 1e-3) << "a clock that went back still moves on";

    pacer.Restart();
    EXPECT_EQ(pacer.WaitFrom(50.0), 0.0);
    EXPECT_EQ(pacer.StepAt(50.0), FramePacer::kFirstStep) << "a restart covers no time";

    pacer.SetLongestSleep(0.5);
    pacer.AfterFrame(never, 20.0);
    // The longest sleep caps even an endless wait, so the loop comes round every half second.
    EXPECT_EQ(pacer.WaitFrom(20.0), 0.5);
    pacer.SetPace(0.25);
    pacer.AfterFrame(running, 20.0);
    // At a pace of 0.25 s the frame after 20.0 s is due at 20.25 s, which leaves 0.15 s at 20.1 s.
    EXPECT_NEAR(pacer.WaitFrom(20.1), 0.15, 1e-9) << "running frames at most at the pace";
    pacer.SetAlwaysRunning(true);
    // Nothing is due, yet the pacer counts as running, so the pace sets the next frame at 30.25 s
    // instead of the longest sleep at 30.5 s.
    pacer.AfterFrame(never, 30.0);
    EXPECT_TRUE(pacer.Running());
    EXPECT_EQ(pacer.WaitFrom(30.25), 0.0);
}

}  // namespace
}  // namespace wf
