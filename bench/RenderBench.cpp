#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/LinkOpeners.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedCompass.h"
#include "backends/SimulatedDevice.h"
#include "backends/SimulatedLocation.h"
#include "backends/SimulatedPermissions.h"
#include "backends/SimulatedScreen.h"
#include "bench/BenchPhone.h"
#include "bench/GeneratedCatalogue.h"
#include "desktop/devices/GlHeadlessContext.h"
#include "platform/Button.h"
#include "render/GlRenderer.h"
#include "scenes/AppScenes.h"

namespace {

using namespace wf;
using bench::Phone;

// CPU time of every thread of the process (the software rasteriser's too), in ms: the
// frame's work, which a loaded machine stretches less than its wall time.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The timed loop of the frame benchmarks: each iteration draws the engine's frame and
// reads it back (with `step`, after the engine's frame of 1/30 s: the whole frame);
// reports frames and the process's CPU time per frame ("cpu_ms").
void DrawAndReadFrames(benchmark::State& state, GlRenderer& renderer, Engine& engine,
                       bool step = false) {
    const double start = ProcessCpuMs();
    for (auto _ : state) {
        if (step) {
            engine.Step(1.0 / 30.0);
        }
        renderer.Render(engine);
        PicturePtr frame = renderer.ReadFrame();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - start, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

GlRenderer* SharedRenderer() {
    static std::unique_ptr<GlRenderer> renderer = MakeHeadlessRenderer();
    return renderer.get();
}

// Frames of the story scene at 720 × 1280 drawn and read back (wall time: the software
// rasteriser draws on threads of its own), on the phone that has opened the nearest story.
// `bare`: the same draws in their flat colours (no textures, rounding, lighting, blending
// or shadows); `step`: each frame is the engine's whole frame too (the sailor's clip and the
// story object's pose made).
void StorySceneFrames(benchmark::State& state, bool bare, bool step) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Phone phone;
    phone.OpenNearestStory();
    renderer->SetBareShading(bare);
    // The first frame uploads the pictures and sets every glyph (hundreds of ms): a frame
    // the app draws once, not the one it draws thirty times a second.
    renderer->Render(phone.GetEngine());
    DrawAndReadFrames(state, *renderer, phone.GetEngine(), step);
    renderer->SetBareShading(false);
}

// One frame: the camera backdrop, the ground, the models, the interface with its texts
// (glyphs are cached after the first frame).
void BM_RenderStorySceneFrame(benchmark::State& state) {
    StorySceneFrames(state, false, false);
}
BENCHMARK(BM_RenderStorySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same frame's draws bare: what the geometry costs with the least work a
// pixel.
void BM_RenderStorySceneFrameBare(benchmark::State& state) {
    StorySceneFrames(state, true, false);
}
BENCHMARK(BM_RenderStorySceneFrameBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The story scene's whole frame with its models moving, lit and with their shadows;
// against the same frames bare (the models still bent).
void BM_RenderStorySceneModels(benchmark::State& state) {
    StorySceneFrames(state, false, true);
}
void BM_RenderStorySceneModelsBare(benchmark::State& state) {
    StorySceneFrames(state, true, true);
}
BENCHMARK(BM_RenderStorySceneModels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderStorySceneModelsBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second baseline: a frame of the same size with nothing in it (the backdrop only),
// drawn and read back: what clearing, resolving and reading 720 × 1280 pixels cost by
// themselves.
void BM_RenderEmptyFrame(benchmark::State& state) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Engine engine;
    engine.Touches().screenSize = {720, 1280};
    DrawAndReadFrames(state, *renderer, engine);
}
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames of a screenshot at 30 fps with the renderer drawing every frame, as a window
// does: range 0 an ordinary frame, 1 the frame whose control takes the photo (the photo is
// drawn and read back at once; the frame's own drawing then only lays the interface over
// the photo's scene), 2 the frame after it, begun a frame's time after the photo's (where
// the save completes; the encoding runs on a worker from the moment of the shot). A fixed
// number of iterations keeps every range within the recording's first ten seconds, where
// the phone sways and a new camera picture comes every frame, as in the hand.
void BM_StorySceneScreenshotFrames(benchmark::State& state) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Phone phone;
    phone.OpenNearestStory();
    Engine& engine = phone.GetEngine();
    const std::filesystem::path pictures = std::filesystem::temp_directory_path() /
                                           ("wayfable-shot-bench-" + std::to_string(::getpid()));
    DesktopGallery gallery(pictures.string());
    engine.GetServices().gallery = &gallery;
    renderer->Attach(engine, true);
    Ref<Button> shutter(engine.FindObject("Canvas/Screenshot")->RequireComponent<Button>());
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (which == 0) {
            engine.Step(1.0 / 30.0);
            continue;
        }
        engine.QueueInput([shutter] { shutter->Press(); });
        const auto shot = std::chrono::steady_clock::now();
        if (which == 1) {
            engine.Step(1.0 / 30.0);
            state.PauseTiming();
            engine.Step(1.0 / 30.0);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            engine.Step(1.0 / 30.0);
            std::this_thread::sleep_until(shot + std::chrono::microseconds(33333));
            state.ResumeTiming();
            engine.Step(1.0 / 30.0);
        }
    }
    renderer->Detach();
    engine.GetServices().gallery = nullptr;
    state.counters["pictures"] = static_cast<double>(gallery.SavedFiles().size());
    state.counters["recording_s"] = phone.RecordingSeconds();
    std::error_code ec;
    std::filesystem::remove_all(pictures, ec);
}
BENCHMARK(BM_StorySceneScreenshotFrames)
    ->ArgName("frame")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The start scene with a generated catalogue of range(0) stories, drawn and read back: the
// list keeps cards only for the rows near its visible area, so the frame costs the same at
// every size. range(1) 0 the draw alone, 1 the whole frame (the engine's frame, then the draw).
void BM_RenderStartSceneFrame(benchmark::State& state) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Phone phone(static_cast<int>(state.range(0)));
    phone.ShowStartScene();
    renderer->Render(phone.GetEngine());  // the first frame sets the glyphs and pictures
    DrawAndReadFrames(state, *renderer, phone.GetEngine(), state.range(1) != 0);
}
BENCHMARK(BM_RenderStartSceneFrame)
    ->ArgNames({"stories", "whole"})
    ->ArgsProduct({{12, 100, 300, 1000, 10000, 50000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The start scene's interface layout alone at catalogue sizes (as the renderer and the
// preview's hit test compute it every frame), with the count of its nodes and of the
// list's children: neither grows with the catalogue.
void BM_LayOutStartScene(benchmark::State& state) {
    Phone phone(static_cast<int>(state.range(0)));
    phone.ShowStartScene();
    UiLayout layout;
    for (auto _ : state) {
        layout.Compute(phone.GetEngine(), {720, 1280});
        benchmark::DoNotOptimize(layout.Nodes().data());
    }
    state.counters["nodes"] = static_cast<double>(layout.Nodes().size());
    if (SceneObject* list = phone.GetEngine().FindObject("Canvas/Stories/List")) {
        state.counters["list_children"] = static_cast<double>(list->ChildCount());
    }
}
BENCHMARK(BM_LayOutStartScene)
    ->Arg(12)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The story scene's interface layout alone, as the renderer and the preview's hit test
// compute it every frame.
void BM_LayOutStoryScene(benchmark::State& state) {
    Phone phone;
    phone.OpenNearestStory();
    UiLayout layout;
    for (auto _ : state) {
        layout.Compute(phone.GetEngine(), {720, 1280});
        benchmark::DoNotOptimize(layout.Nodes().data());
    }
}
BENCHMARK(BM_LayOutStoryScene)->Unit(benchmark::kMicrosecond);

}  // namespace
