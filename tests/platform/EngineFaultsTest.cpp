#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Engine.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class Sleeper : public Component {
  public:
    std::vector<uint64_t> resumed;  // frames
    int loops = 0;

    Sequence Once(double seconds) {
        co_await WaitSeconds(seconds);
        resumed.push_back(GetEngine().GetTime().frameCount);
    }
    Sequence Loop(double seconds) {
        for (;;) {
            co_await WaitSeconds(seconds);
            ++loops;
        }
    }
};

class Thrower : public Component {
  protected:
    void OnUpdate() override { throw 42; }
};

class EngineFaultsTest : public SceneFixture {
  protected:
    ~EngineFaultsTest() override { engine_.reset(); }
};

// A NaN wait sorted first and never came due, freezing every timed sequence behind it; a
// wait shorter than the due margin came due again in the same pass without end. Waits
// that are no time wait one frame.
TEST_F(EngineFaultsTest, WaitsThatAreNoTimeWaitOneFrameAndFreezeNothing) {
    auto& s = MakeObject("s").AddComponent<Sleeper>();
    const uint64_t frame = engine().GetTime().frameCount;
    for (const double wait : {kNaN, kInfinity, -kInfinity, 1e-9, 1.0}) {
        s.StartSequence(s.Once(wait));
    }
    s.StartSequence(s.Loop(1e-9));
    s.StartSequence(s.Loop(kNaN));
    StepFrames(1);
    EXPECT_EQ(s.resumed, std::vector<uint64_t>(4, frame + 1));
    EXPECT_EQ(s.loops, 2) << "one turn a frame for each loop";
    StepFrames(29);
    EXPECT_EQ(s.resumed.size(), 5u) << "the 1 s wait still comes due";
    EXPECT_EQ(s.resumed.back(), frame + 30);
    EXPECT_EQ(s.loops, 60);
}

TEST_F(EngineFaultsTest, StepsAndTimeScalesThatAreNoTimeAreRefused) {
    StepFrames(1);
    for (const double step : {kNaN, kInfinity, 0.0, -1.0 / 30, 1e308 * 10}) {
        EXPECT_THROW(engine().Step(step), PlatformError) << step;
    }
    EXPECT_EQ(engine().GetTime().frameCount, 1u);
    EXPECT_TRUE(std::isfinite(engine().GetTime().time));
    for (const float scale : {std::nanf(""), -1.0f, INFINITY}) {
        EXPECT_THROW(engine().SetTimeScale(scale), PlatformError) << scale;
    }
    EXPECT_EQ(engine().GetTime().timeScale, 1.0f);
}

// Game time and the clock sum the same steps: after an hour of frames they agree, and a
// whole-second wait ends on the frame the clock reaches its second.
TEST_F(EngineFaultsTest, GameTimeKeepsPaceWithTheClock) {
    const LocalDateTime start = clock_.Now();
    StepFrames(30 * 3600);
    const double clockSeconds = std::chrono::duration<double>(clock_.Now().utc - start.utc).count();
    EXPECT_NEAR(engine().GetTime().time, 3600.0, 1e-6);
    EXPECT_NEAR(clockSeconds, 3600.0, 1e-6);
}

// Frame systems have ids: one can be removed, even by itself while it runs, and a stale
// id removes nothing.
TEST_F(EngineFaultsTest, FrameSystemsCanBeRemoved) {
    std::vector<std::string> ran;
    FrameSystemId self;
    const FrameSystemId a = engine().AddFrameSystem([&](Engine&) { ran.push_back("a"); });
    self = engine().AddFrameSystem([&](Engine& e) {
        ran.push_back("self");
        e.RemoveFrameSystem(self);
        e.AddFrameSystem([&](Engine&) { ran.push_back("added"); });
    });
    const size_t before = engine().FrameSystemCount();
    StepFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "self", "added"}));
    engine().RemoveFrameSystem(a);
    engine().RemoveFrameSystem(a);
    engine().RemoveFrameSystem(FrameSystemId{});
    ran.clear();
    StepFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"added"}));
    EXPECT_EQ(engine().FrameSystemCount(), before - 1);
}

// Whatever is thrown, not only a std::exception, stops at the boundary of its hook,
// handler, system or sequence, is logged, and the frame goes on.
TEST_F(EngineFaultsTest, NothingThrownEscapesABoundary) {
    MakeObject("hook").AddComponent<Thrower>();
    auto& button = MakeObject("button").AddComponent<Button>();
    bool secondHandler = false;
    button.onPress.Add([] { throw std::string("not an exception"); });
    button.onPress.Add([&] { secondHandler = true; });
    engine().AddFrameSystem([](Engine&) { throw 3.5; });
    engine().QueueInput([&] { button.Press(); });
    StepFrames(2);
    EXPECT_TRUE(secondHandler);
    EXPECT_GE(log().Messages(LogLevel::Error).size(), 4u);
    EXPECT_EQ(engine().GetTime().frameCount, 2u);
}

// Each finished background load's worker is joined: a hundred loads do not keep a hundred
// threads (800 MB of virtual memory) until the engine ends.
TEST_F(EngineFaultsTest, FinishedBackgroundWorkersAreJoined) {
    engine().RegisterScene(0, "A", [](Engine&, SceneObject&) {});
    engine().RegisterScene(1, "B", [](Engine&, SceneObject&) {});
    for (const int scene : {0, 1}) {
        engine().SetScenePreload(
            scene, [](const Resources*, const std::function<void(float)>&) { return std::any(1); });
    }
    for (int i = 0; i < 100; ++i) {
        auto load = engine().LoadSceneInBackground(i % 2);
        load->SetAllowActivation(true);
        load->WaitForReading();
        StepFrames(2);
        ASSERT_TRUE(load->IsDone()) << i;
        EXPECT_LE(engine().WorkerCount(), 1u) << i;
    }
}

}  // namespace
}  // namespace wf
