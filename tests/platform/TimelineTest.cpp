/*
 * Plays short timelines whose clips write down each call they get, then checks the order, local
 * times and flags. MakePlayer builds a one-track timeline from recording assets; when the player
 * builds its graph, each asset makes an instance whose behaviour appends to the fixture's shared
 * call list. Tests clear that list between steps to look at one stretch of playback. They cover
 * starting, stopping at the end, pausing, seeking, looping, failing assets and the resolving of
 * references.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TextLabel.h"
#include "platform/TimelineGraph.h"
#include "platform/TimelinePlayer.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

// Records every call it gets.
struct Call {
    std::string clip;
    // Seconds since the clip's own start, not since the start of the timeline.
    double local;
    bool seek;
    bool looped;
    SceneObject* bound;
};

class RecordingBehaviour : public TimelineBehaviour {
  public:
    RecordingBehaviour(std::string name, std::vector<Call>* calls)
        : name_(std::move(name)), calls_(calls) {}
    void ProcessFrame(TimelineInstance& instance, const FrameInfo& info,
                      SceneObject* bound) override {
        calls_->push_back({name_, instance.LocalTime(), info.seekOccurred, info.timeLooped, bound});
    }

  private:
    std::string name_;
    // Not owned; it points to the fixture's list, which has to outlive the frames that are played.
    std::vector<Call>* calls_;
};

class RecordingAsset : public TimelineClipAsset {
  public:
    RecordingAsset(std::string name, std::vector<Call>* calls, std::string exposed = "")
        : name(std::move(name)), calls(calls), exposed(std::move(exposed)) {}
    TimelineInstance& CreateInstance(TimelineGraph& graph, SceneObject& owner) override {
        if (fail) {
            // Thrown before the graph is touched, so a failing asset leaves no half-built
            // instance.
            throw PlatformError("asset " + name + " cannot build");
        }
        // Resolved while the instance is built, so bindings must be set on the player before its
        // first frame.
        resolved = graph.Resolver().Resolve<TextLabel>(exposed);
        ownerSeen = &owner;
        return graph.CreateInstance(std::make_unique<RecordingBehaviour>(name, calls), 0);
    }
    std::string name;
    std::vector<Call>* calls;
    std::string exposed;
    bool fail = false;
    Ref<TextLabel> resolved;
    SceneObject* ownerSeen = nullptr;
};

class TimelineTest : public SceneFixture {
  protected:
    // Pairs assets with placings by index, so placing needs at least as many entries as assets. A
    // placing is the start and the duration: {1.0, 1.0} runs from 1 to 2.
    TimelinePlayer& MakePlayer(std::vector<std::shared_ptr<RecordingAsset>> assets,
                               std::vector<std::pair<double, double>> placing) {
        auto timeline = std::make_shared<TimelineAsset>();
        // The second field names the scene object that the track's clips are bound to.
        TimelineAsset::Track track{"Track", "Bound", {}};
        for (size_t i = 0; i < assets.size(); ++i) {
            track.clips.push_back(
                {assets[i]->name, placing[i].first, placing[i].second, assets[i]});
        }
        timeline->tracks.push_back(track);
        auto& player = MakeObject("Director").AddComponent<TimelinePlayer>();
        player.timeline = timeline;
        return player;
    }
    std::vector<Call> calls;
};

TEST_F(TimelineTest, ClipsGetTheirLocalTimeWhileActive) {
    MakeObject("Bound");
    auto a = std::make_shared<RecordingAsset>("a", &calls);
    auto b = std::make_shared<RecordingAsset>("b", &calls);
    auto& player = MakePlayer({a, b}, {{0.0, 1.0}, {1.0, 1.0}});
    StepFrames(1);  // plays on start: first frame at time 0, with the seek flag
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].clip, "a");
    EXPECT_EQ(calls[0].local, 0.0);
    EXPECT_TRUE(calls[0].seek);
    EXPECT_EQ(calls[0].bound, engine().FindObject("Bound"));
    EXPECT_EQ(a->ownerSeen, &player.Owner());
    calls.clear();
    StepSeconds(1.5);
    EXPECT_EQ(calls.front().clip, "a");
    EXPECT_FALSE(calls.front().seek);
    EXPECT_EQ(calls.back().clip, "b");
    // The timeline stands at 1.5 and clip b starts at 1.0, so its local time is 0.5.
    EXPECT_NEAR(calls.back().local, 0.5, 1e-3);
    StepSeconds(1.0);
    EXPECT_FALSE(player.IsPlaying());  // stops at the end without wrapping
    // The steps reach 2.5, but the time is held at the end of the last clip, 2.0.
    EXPECT_DOUBLE_EQ(player.Time(), 2.0);
    const size_t count = calls.size();
    StepFrames(3);
    EXPECT_EQ(calls.size(), count);
}

TEST_F(TimelineTest, SeekPauseAndLoopFlags) {
    auto a = std::make_shared<RecordingAsset>("a", &calls);
    // No object named "Bound" is made in this test, and the clip is still processed.
    auto& player = MakePlayer({a}, {{0.0, 2.0}});
    player.wrapMode = TimelinePlayer::WrapMode::Loop;
    StepSeconds(1.0);
    player.Pause();
    calls.clear();
    StepFrames(2);
    EXPECT_TRUE(calls.empty());
    player.Seek(0.25);  // processed also while paused
    StepFrames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].seek);
    // Exactly the sought time: the paused player processes the frame without moving on.
    EXPECT_DOUBLE_EQ(calls[0].local, 0.25);
    player.Play();
    calls.clear();
    // From 0.25, two seconds lead to 2.25, so the two-second timeline wraps once.
    StepSeconds(2.0);
    bool looped = false;
    for (const auto& c : calls) {
        looped = looped || c.looped;
        // Wrapping is reported by the loop flag alone and does not count as a seek.
        EXPECT_FALSE(c.seek);
        EXPECT_LT(c.local, 2.0);
    }
    EXPECT_TRUE(looped);
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(TimelineTest, AnAssetThatFailsIsLeftOutAndReferencesResolve) {
    auto& label = MakeObject("Canvas").AddChild("Label").AddComponent<TextLabel>();
    auto good = std::make_shared<RecordingAsset>("good", &calls, "Canvas/Label");
    auto bad = std::make_shared<RecordingAsset>("bad", &calls);
    bad->fail = true;
    auto& player = MakePlayer({bad, good}, {{0.0, 5.0}, {0.0, 5.0}});
    auto& other = MakeObject("Other").AddComponent<TextLabel>();
    player.bindings["Canvas/Label"] = other.Owner();  // a binding comes before the path
    StepFrames(2);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "asset bad cannot build"));
    // The failed clip keeps its place with a null instance, so the good clip is still number 1.
    EXPECT_EQ(player.InstanceOf(0, 0), nullptr);
    ASSERT_NE(player.InstanceOf(0, 1), nullptr);
    EXPECT_EQ(good->resolved.Get(), &other);
    EXPECT_NE(good->resolved.Get(), &label);
    for (const auto& c : calls) {
        EXPECT_EQ(c.clip, "good");
    }
    player.Stop();
    // Stopping drops the graph and not just the playback, so instance pointers must not be kept
    // beyond it.
    EXPECT_EQ(player.Graph(), nullptr);
}

}  // namespace
}  // namespace wf
