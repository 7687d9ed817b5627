/*
 * Drives scene changes through the engine and checks when a scene is built, what progress is shown
 * and what its preload hands over. A background load goes through reading, being held at 0.9 and
 * activation, and the scene is built in a frame step once reading is done and activation is
 * allowed. Promises let a test stop the worker between two reports, and the build counters show
 * whether a scene was built too early or twice. Other tests cover competing requests, failing
 * preloads, loading without threads and stepped loading.
 */
#include <gtest/gtest.h>

#include <any>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

// Scene 1's preload runs on the worker in two halves that the test releases, so every
// progress value is known when the test looks at it.
class SceneLoadTest : public test::SceneFixture {
  protected:
    SceneLoadTest() {
        engine().RegisterScene(0, "Start", [this](Engine&, SceneObject&) { ++builds_[0]; });
        engine().RegisterScene(1, "Story", [this](Engine& e, SceneObject&) {
            ++builds_[1];
            // The pointer form of any_cast gives null when there is no string inside, so a scene
            // without a payload leaves payloadSeen_ empty.
            if (const auto* text = std::any_cast<std::string>(&e.PreloadedData())) {
                payloadSeen_ = *text;
            }
        });
        engine().RegisterScene(2, "Other", [this](Engine&, SceneObject&) { ++builds_[2]; });
    }
    // A test may end while the worker still waits on a promise. Both are released first, and the
    // engine is ended here because the promises and other members the worker uses are destroyed
    // before the base class's engine.
    ~SceneLoadTest() override {
        Release(half_);
        Release(rest_);
        engine_.reset();
    }
    static void Release(std::promise<void>& p) {
        try {
            // Setting a promise twice throws. The test has often released it already, so that
            // error is expected and dropped.
            p.set_value();
        } catch (const std::future_error&) {
        }
    }
    void SteppedPreload() {
        engine().SetScenePreload(
            1, [this](const Resources*, const std::function<void(float)>& progress) {
                workerThread_ = std::this_thread::get_id();
                // A promise gives out its future once, so this preload can run one time per test.
                half_.get_future().wait();
                progress(0.5f);
                progress(0.2f);  // progress never goes back
                // Set after both reports, so a test that waits for it sees the progress with the
                // lower value already handled.
                reported_.set_value();
                rest_.get_future().wait();
                return std::any(std::string("read ahead"));
            });
    }

    int builds_[3] = {0, 0, 0};
    std::string payloadSeen_;
    // Written by the worker; the test reads it after WaitForReading has returned.
    std::thread::id workerThread_;
    std::promise<void> half_;
    std::promise<void> reported_;
    std::promise<void> rest_;
};

TEST_F(SceneLoadTest, ProgressFollowsTheWorkAndHoldsUntilActivationIsAllowed) {
    SteppedPreload();
    const auto load = engine().LoadSceneInBackground(1);
    EXPECT_EQ(load->Progress(), 0.0f);
    EXPECT_FALSE(load->AllowActivation());

    half_.set_value();
    reported_.get_future().wait();
    // Reading fills the first 0.9 of the range: 0.5 * 0.9 = 0.45. The later report of 0.2 has not
    // pulled it back.
    EXPECT_FLOAT_EQ(load->Progress(), 0.45f);
    EXPECT_FALSE(load->ReadingDone());

    rest_.set_value();
    load->WaitForReading();
    EXPECT_NE(workerThread_, std::this_thread::get_id());
    EXPECT_EQ(load->Progress(), SceneLoad::kHeldProgress);
    StepFrames(5);
    // Five frames pass with the data ready, yet nothing is built until activation is allowed.
    EXPECT_EQ(builds_[1], 0);
    EXPECT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());

    load->SetAllowActivation(true);
    const uint64_t changes = engine().SceneChangeCount();
    StepFrames(1);
    EXPECT_EQ(builds_[1], 1);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_EQ(engine().CurrentSceneIndex(), 1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(payloadSeen_, "read ahead");
    EXPECT_FALSE(engine().PendingSceneLoad());
    // The payload is there for the builder and is dropped once the scene is built.
    EXPECT_FALSE(engine().PreloadedData().has_value());
    StepFrames(3);
    EXPECT_EQ(builds_[1], 1);
}

TEST_F(SceneLoadTest, ASceneWithoutPreloadIsReadAtOnceAndHeld) {
    const auto load = engine().LoadSceneInBackground(2);
    // With nothing to read, the load is at its held state as soon as the call returns, before a
    // frame is stepped.
    EXPECT_TRUE(load->ReadingDone());
    EXPECT_EQ(load->Progress(), 0.9f);
    StepFrames(2);
    EXPECT_EQ(builds_[2], 0);
    load->SetAllowActivation(true);
    StepFrames(1);
    EXPECT_EQ(builds_[2], 1);
}

TEST_F(SceneLoadTest, AskingAgainGivesTheSameLoadAndAnotherSceneAbandonsIt) {
    const auto first = engine().LoadSceneInBackground(2);
    EXPECT_EQ(engine().LoadSceneInBackground(2), first);
    const auto second = engine().LoadSceneInBackground(0);
    EXPECT_TRUE(first->Abandoned());
    // Allowing the abandoned load must have no effect; only the second scene may be built.
    first->SetAllowActivation(true);
    second->SetAllowActivation(true);
    StepFrames(2);
    EXPECT_EQ(builds_[2], 0);
    EXPECT_EQ(builds_[0], 1);
    EXPECT_FALSE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
}

// An immediate load of the scene that is loading in the background completes that load:
// the scene changes once, when its reading is done.
TEST_F(SceneLoadTest, ImmediateLoadCompletesThePendingBackgroundLoad) {
    SteppedPreload();
    const auto load = engine().LoadSceneInBackground(1);
    engine().LoadScene(1);
    // The immediate request does not start a second load but allows the pending one to activate.
    EXPECT_TRUE(load->AllowActivation());
    StepFrames(3);
    EXPECT_EQ(builds_[1], 0);  // still reading
    half_.set_value();
    rest_.set_value();
    load->WaitForReading();
    const uint64_t changes = engine().SceneChangeCount();
    StepFrames(3);
    EXPECT_EQ(builds_[1], 1);
    EXPECT_EQ(engine().SceneChangeCount(), changes + 1);
    EXPECT_TRUE(load->IsDone());
}

TEST_F(SceneLoadTest, BackgroundLoadTakesOverAnImmediateRequestForTheSameScene) {
    engine().LoadScene(2);
    const auto load = engine().LoadSceneInBackground(2);
    StepFrames(2);
    // The earlier LoadScene would have built the scene in these frames. The background request
    // takes its place, so the scene now waits for permission.
    EXPECT_EQ(builds_[2], 0);  // held by the background load
    load->SetAllowActivation(true);
    StepFrames(1);
    EXPECT_EQ(builds_[2], 1);
}

TEST_F(SceneLoadTest, ImmediateLoadOfAnotherSceneAbandonsTheBackgroundLoad) {
    const auto load = engine().LoadSceneInBackground(2);
    engine().LoadScene(0);
    StepFrames(2);
    EXPECT_TRUE(load->Abandoned());
    EXPECT_EQ(builds_[0], 1);
    EXPECT_EQ(builds_[2], 0);
}

TEST_F(SceneLoadTest, ImmediateLoadRunsThePreloadOnTheMainThread) {
    // The progress function can be called here too, although no background load exists to show it.
    engine().SetScenePreload(1, [](const Resources*, const std::function<void(float)>& progress) {
        progress(1.0f);
        return std::any(std::string("inline"));
    });
    engine().LoadScene(1);
    StepFrames(1);
    EXPECT_EQ(builds_[1], 1);
    EXPECT_EQ(payloadSeen_, "inline");
}

TEST_F(SceneLoadTest, AFailingPreloadIsLoggedAndTheSceneStillComes) {
    engine().SetScenePreload(1,
                             [](const Resources*, const std::function<void(float)>&) -> std::any {
                                 throw std::runtime_error("Resource \"Story/x\" was not found");
                             });
    const auto load = engine().LoadSceneInBackground(1);
    // Returns after a failed reading as well, so a waiting caller is not stuck.
    load->WaitForReading();
    load->SetAllowActivation(true);
    StepFrames(1);
    EXPECT_EQ(builds_[1], 1);
    // The exception left no payload, and its message is logged unchanged as the one error.
    EXPECT_TRUE(payloadSeen_.empty());
    EXPECT_EQ(log().Messages(LogLevel::Error),
              std::vector<std::string>{"Resource \"Story/x\" was not found"});
}

TEST_F(SceneLoadTest, WithoutThreadsTheReadingRunsOnTheMainThreadAtTheNextFrame) {
    engine().SetBackgroundThreads(false);
    std::thread::id reader;
    engine().SetScenePreload(1, [&](const Resources*, const std::function<void(float)>& progress) {
        reader = std::this_thread::get_id();
        progress(0.5f);
        return std::any(std::string("read in a frame"));
    });
    const auto load = engine().LoadSceneInBackground(1);
    // Without a worker the call just notes the request; the reading waits for the next step.
    EXPECT_FALSE(load->ReadingDone());
    EXPECT_EQ(load->Progress(), 0.0f);

    StepFrames(1);
    EXPECT_EQ(reader, std::this_thread::get_id());
    EXPECT_TRUE(load->ReadingDone());
    EXPECT_EQ(load->Progress(), SceneLoad::kHeldProgress);
    // The reading frame does not build the scene, because activation has not been allowed yet.
    EXPECT_EQ(builds_[1], 0);

    load->SetAllowActivation(true);
    StepFrames(1);
    EXPECT_EQ(builds_[1], 1);
    EXPECT_EQ(payloadSeen_, "read in a frame");
    EXPECT_TRUE(load->IsDone());

    // An abandoned load is never read.
    int reads = 0;
    engine().SetScenePreload(2, [&](const Resources*, const std::function<void(float)>&) {
        ++reads;
        return std::any();
    });
    engine().LoadSceneInBackground(2);
    engine().LoadScene(0);
    StepFrames(2);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(builds_[0], 1);
}

// Stepped, the worker reads up to its next report in each frame and the frame shows the
// report before it, so the progress a frame sees is the same in every run; a load
// abandoned while its worker waits lets the worker go.
TEST_F(SceneLoadTest, SteppedLoadingShowsOneReportAFrame) {
    // Set before the load is requested, which then reports itself as stepped.
    engine().SetSteppedLoading(true);
    const ScenePreload inSteps = [](const Resources*, const std::function<void(float)>& progress) {
        for (int k = 1; k <= 4; ++k) {
            progress(0.25f * static_cast<float>(k));
        }
        return std::any(std::string("read in steps"));
    };
    engine().SetScenePreload(1, inSteps);
    engine().SetScenePreload(2, inSteps);
    const auto load = engine().LoadSceneInBackground(1);
    ASSERT_TRUE(load->Stepped());
    std::vector<float> seen;
    for (int frame = 0; frame < 6; ++frame) {
        StepFrames(1);
        seen.push_back(load->Progress());
    }
    // The four reports are scaled by 0.9, giving 0.225, 0.45, 0.675 and 0.9 in the first four
    // frames. The value then stays at 0.9 because activation is not allowed.
    EXPECT_EQ(seen,
              (std::vector<float>{0.25f * 0.9f, 0.5f * 0.9f, 0.75f * 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_TRUE(load->ReadingDone());
    load->SetAllowActivation(true);
    StepFrames(1);
    EXPECT_EQ(builds_[1], 1);
    EXPECT_EQ(payloadSeen_, "read in steps");

    engine().LoadSceneInBackground(2);
    // One frame takes the worker into its reports but not to the end of the four, so it is waiting
    // when the load is abandoned.
    StepFrames(1);
    engine().LoadScene(0);  // abandons scene 2's waiting worker; the engine's end joins it
    StepFrames(1);
    EXPECT_EQ(builds_[0], 1);
}

TEST_F(SceneLoadTest, UnknownScenesAreRefused) {
    EXPECT_THROW(engine().LoadSceneInBackground(9), PlatformError);
    EXPECT_THROW(engine().LoadScene(9), PlatformError);
    // The scene number is checked even when the preload itself is empty.
    EXPECT_THROW(engine().SetScenePreload(9, {}), PlatformError);
    EXPECT_FALSE(engine().PendingSceneLoad());
}

}  // namespace
}  // namespace wf
