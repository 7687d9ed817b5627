// Frame costs of the playback part: many timed effects waiting, and a long subtitle track.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/TextLabel.h"
#include "platform/TimelinePlayer.h"
#include "playback/AutoActivate.h"
#include "playback/SubtitleBehaviour.h"

namespace wf {
namespace {

constexpr double kFrame = 1.0 / 30.0;

// A frame while `count` timed effects wait far in the future: the scheduler's queue is
// ordered by due time, so none of them should be looked at.
void BM_FrameWithWaitingSequences(benchmark::State& state) {
    Engine engine;
    engine.GetLog().SetKeepEntries(false);
    SceneObject& target = engine.SceneRoot().AddChild("Target");
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& activate = engine.SceneRoot().AddChild("Effect").AddComponent<AutoActivate>();
        activate.activateObject = target;
        activate.timeToActivate = 2000000000 - static_cast<int32_t>(i);  // never due during the run
    }
    engine.Step(kFrame);  // the effects start and begin to wait
    for (auto _ : state) {
        engine.Step(kFrame);
    }
    state.counters["waiting"] = static_cast<double>(engine.Sequences().WaitingCount());
}
BENCHMARK(BM_FrameWithWaitingSequences)->Arg(10)->Arg(10000);

// A subtitle clip asset that hands the behaviour a prepared set of lines.
class LinesAsset : public TimelineClipAsset {
  public:
    LinesAsset(int64_t count, Ref<TextLabel> label) : count_(count), label_(label) {}
    TimelineInstance& CreateInstance(TimelineGraph& graph, SceneObject&) override {
        auto behaviour = std::make_unique<SubtitleBehaviour>();
        for (int64_t i = 0; i < count_; ++i) {
            behaviour->subtitles.emplace(static_cast<double>(i) * 0.1, "line " + std::to_string(i));
        }
        behaviour->subtitleOutput = label_;
        return graph.CreateInstance(std::move(behaviour), 0);
    }

  private:
    int64_t count_;
    Ref<TextLabel> label_;
};

// A frame of a timeline whose subtitle track holds `count` lines, one every 0.1 s, played
// forward (looping at the end): the search goes on from the last line, so the cost should
// not grow with the number of lines.
void BM_SubtitleTrackFrame(benchmark::State& state) {
    Engine engine;
    auto& label = engine.SceneRoot().AddChild("Label").AddComponent<TextLabel>();
    auto timeline = std::make_shared<TimelineAsset>();
    const double duration = static_cast<double>(state.range(0)) * 0.1;
    timeline->tracks.push_back(
        {"Subtitles",
         "",
         {{"lines", 0.0, duration, std::make_shared<LinesAsset>(state.range(0), label)}}});
    auto& player = engine.SceneRoot().AddChild("Director").AddComponent<TimelinePlayer>();
    player.timeline = timeline;
    player.wrapMode = TimelinePlayer::WrapMode::Loop;
    engine.Step(kFrame);
    // Start the measured frames well into the track, where a search from the start would cost most.
    player.Seek(duration * 0.9);
    engine.Step(kFrame);
    for (auto _ : state) {
        engine.Step(kFrame);
    }
    benchmark::DoNotOptimize(label.text);
}
BENCHMARK(BM_SubtitleTrackFrame)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace wf
