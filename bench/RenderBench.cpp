#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backends/ContentResources.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/GlHeadlessContext.h"
#include "backends/GlRenderer.h"
#include "backends/LinkOpeners.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedCompass.h"
#include "backends/SimulatedDevice.h"
#include "backends/SimulatedLocation.h"
#include "backends/SimulatedPermissions.h"
#include "backends/SimulatedScreen.h"
#include "platform/Button.h"
#include "scenes/AppScenes.h"

namespace {

using namespace wf;

// A simulated phone in Lisbon with the shipped content, the first-run flow already done,
// that opens the nearest story and lets the AR recording find the floor.
class Phone {
  public:
    Phone()
        : dir_(std::filesystem::temp_directory_path() /
               ("wayfable-render-bench-" + std::to_string(::getpid()))),
          files_((dir_ / "cache").string()),
          content_(std::string(WF_SOURCE_DIR) + "/content") {
        std::filesystem::create_directories(dir_ / "cache");
        files_.WriteText(files_.CachePath() + "/cachedinfo.json",
                         R"({"WatchedTutorial":1,"Language":"en","SelectedLanguage":0})");
        prefs_.SetString("Language", "en");
        device_.location.position = {38.7075f, -9.1364f};
        engine_ = std::make_unique<Engine>(device_.MakeServices(&files_, &prefs_, &content_));
        engine_->GetLog().SetKeepEntries(false);
        engine_->Touches().screenSize = {720, 1280};
        ar_.LoadBuiltIn();
        ar_.Attach(*engine_);
        RegisterAppScenes(*engine_);
    }
    ~Phone() {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 30); ++i) {
            if (const auto& load = engine_->PendingSceneLoad(); load && !load->ReadingDone()) {
                load->WaitForReading();
            }
            engine_->Step(1.0 / 30.0);
        }
    }
    void OpenNearestStory() {
        engine_->LoadScene(0);
        Seconds(1);
        SceneObject* open = engine_->FindObject("Canvas/Stories/List")->Child(0).FindChild("Open");
        Ref<Button> button(open->RequireComponent<Button>());
        engine_->QueueInput([button] { button->Press(); });
        Seconds(3);
        Seconds(4);
    }
    Engine& GetEngine() { return *engine_; }

  private:
    std::filesystem::path dir_;
    DiskFileSystem files_;
    MemoryPreferences prefs_;
    ContentResources content_;
    SimulatedDevice device_;
    SimulatedAREngine ar_;
    std::unique_ptr<Engine> engine_;
};

GlRenderer* SharedRenderer() {
    static std::unique_ptr<GlRenderer> renderer = MakeHeadlessRenderer();
    return renderer.get();
}

// One frame of the story scene at 720 × 1280 drawn and read back (wall time: the software
// rasteriser draws on threads of its own): the camera backdrop,
// the ground, the interface with its texts (glyphs are cached after the first frame).
void BM_RenderStorySceneFrame(benchmark::State& state) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Phone phone;
    phone.OpenNearestStory();
    for (auto _ : state) {
        renderer->Render(phone.GetEngine());
        PicturePtr frame = renderer->ReadFrame();
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderStorySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: a frame of the same size with nothing in it (the backdrop only), drawn and
// read back: what clearing, resolving and reading 720 × 1280 pixels cost by themselves.
void BM_RenderEmptyFrame(benchmark::State& state) {
    GlRenderer* renderer = SharedRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    Engine engine;
    engine.Touches().screenSize = {720, 1280};
    for (auto _ : state) {
        renderer->Render(engine);
        PicturePtr frame = renderer->ReadFrame();
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
