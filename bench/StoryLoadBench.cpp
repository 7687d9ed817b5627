// The story scene's load with its models, from the shipped content: what the loading
// screen's preload does for one model (the file read, the glTF parsed into meshes, the
// meshes uploaded through the renderer's MeshStore into a headless GL context), for the
// largest and the smallest model that ships; the whole preload (every character file,
// clip, sentence file and model the catalogue's stories name); and the whole way from the
// open control's press to the story's first frame drawn. The baseline, in the same run: a
// character file read and parsed, the smallest file the load reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/ModelReader.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedDevice.h"
#include "bench/BenchPhone.h"
#include "desktop/devices/GlHeadlessContext.h"
#include "platform/Button.h"
#include "render/GlRenderer.h"
#include "render/MeshStore.h"
#include "scenes/AppScenes.h"
#include "scenes/CharacterFile.h"
#include "scenes/StoryContent.h"

namespace {

using namespace wf;

const std::string kContent = std::string(WF_SOURCE_DIR) + "/content";

// The shipped models, smallest file first.
const std::vector<std::string>& ModelsBySize() {
    static const std::vector<std::string> models = [] {
        namespace fs = std::filesystem;
        std::vector<std::pair<uintmax_t, std::string>> found;
        for (const auto& entry : fs::directory_iterator(kContent + "/Models")) {
            if (entry.path().extension() == ".glb") {
                found.emplace_back(entry.file_size(), "Models/" + entry.path().filename().string());
            }
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> names;
        for (auto& [size, name] : found) {
            names.push_back(std::move(name));
        }
        return names;
    }();
    return models;
}

// Argument 0: the smallest model; 1: the largest.
const std::string& ModelOf(const benchmark::State& state) {
    const auto& models = ModelsBySize();
    return state.range(0) == 0 ? models.front() : models.back();
}

// A GL context of these benchmarks, made current on this thread; null where the machine
// has none.
GlHeadlessContext* SharedContext() {
    static std::unique_ptr<GlHeadlessContext> context = GlHeadlessContext::Create();
    // Other benchmarks' renderers make their own contexts current.
    return context && context->MakeCurrent() ? context.get() : nullptr;
}

// Baseline: a character file read and parsed.
void BM_StoryLoadBaselineCharacterFile(benchmark::State& state) {
    const ContentResources content(kContent);
    const std::string path = CharacterFile::PathOf("LIS");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CharacterFile::Parse(content.LoadText(path), path));
    }
}
BENCHMARK(BM_StoryLoadBaselineCharacterFile)->Unit(benchmark::kMicrosecond);

// A model's file read and parsed into meshes, clips and materials, as the preload reads it.
void BM_StoryLoadReadModel(benchmark::State& state) {
    const ContentResources content(kContent);
    const std::string& path = ModelOf(state);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = content.LoadText(path);
        bytes = text.size();
        benchmark::DoNotOptimize(ModelReader::Read(text, path));
    }
    state.SetLabel(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StoryLoadReadModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A read model's meshes uploaded through a fresh MeshStore, as the first frame that shows
// it uploads them (glFinish: the upload done, not only queued).
void BM_StoryLoadUploadModel(benchmark::State& state) {
    if (SharedContext() == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    const ContentResources content(kContent);
    const std::string& path = ModelOf(state);
    const ModelPtr model = ModelReader::Read(content.LoadText(path), path);
    size_t vertices = 0;
    for (auto _ : state) {
        MeshStore store;
        vertices = 0;
        for (const Model::ModelMesh& mesh : model->meshes) {
            for (const Model::Primitive& primitive : mesh.primitives) {
                benchmark::DoNotOptimize(store.Prepare(store.Acquire(primitive.mesh)));
                vertices += primitive.mesh->VertexCount();
            }
        }
        glFinish();
    }
    state.SetLabel(path + ", " + std::to_string(vertices) + " vertices");
}
BENCHMARK(BM_StoryLoadUploadModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole preload of the story scene: every character the catalogue's stories name, with
// its clips, sentence file and models.
void BM_StoryLoadPreload(benchmark::State& state) {
    const ContentResources content(kContent);
    for (auto _ : state) {
        const StoryContent read = StoryContent::Read(&content);
        benchmark::DoNotOptimize(read.characters.size());
    }
}
BENCHMARK(BM_StoryLoadPreload)->Unit(benchmark::kMillisecond);

// From the open control's press on the nearest story's card to the story scene's first
// frame drawn: the loading screen, the preload, the scene built, and its first frame (the
// models' meshes, the pictures and the glyphs uploaded). The frames are game time, so the
// figure is the work alone.
void BM_StoryLoadOpenToFirstFrame(benchmark::State& state) {
    static std::unique_ptr<GlRenderer> renderer = MakeHeadlessRenderer();
    if (renderer == nullptr) {
        state.SkipWithError("no OpenGL ES context on this machine");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto phone = std::make_unique<bench::Phone>();
        phone->ShowStartScene();
        renderer->Render(phone->GetEngine());
        state.ResumeTiming();
        phone->PressNearestOpen();
        frames = 0;
        while (phone->GetEngine().CurrentSceneName() != "Story" && frames < 600) {
            phone->Frames(1);
            ++frames;
        }
        renderer->Render(phone->GetEngine());
        glFinish();
        state.PauseTiming();
        phone.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StoryLoadOpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
