#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "app/TextChange.h"
#include "backends/ContentResources.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/LinkOpeners.h"
#include "backends/SimulatedClock.h"
#include "backends/SimulatedDevice.h"
#include "backends/SimulatedLocation.h"
#include "bench/GeneratedCatalogue.h"
#include "catalogue/JSONImporter.h"
#include "catalogue/StoriesList.h"
#include "platform/Engine.h"
#include "platform/PlatformError.h"
#include "platform/Resources.h"
#include "platform/TextLabel.h"
#include "scenes/SceneParts.h"

namespace {

using namespace wf;

void BM_ImportStoriesList(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto stories = JSONImporter::ImportStoriesList(text);
        benchmark::DoNotOptimize(stories.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportStoriesList)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Today's way and the importer's way for text it does not take fast: the JSON tree and
// the object mapper.
void BM_ImportStoriesListThroughTree(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto stories = JSONImporter::ImportStoriesListThroughTree(text);
        benchmark::DoNotOptimize(stories.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportStoriesListThroughTree)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// Baseline: simdjson's own tree (its DOM), parsed from a padded copy made once.
void BM_ParseOnlySimdjsonTree(benchmark::State& state) {
    const simdjson::padded_string text(bench::CatalogueText(static_cast<int>(state.range(0))));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root)) {
            state.SkipWithError("simdjson refused the catalogue");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnlySimdjsonTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline: simdjson's on-demand walk over every story member, reading each string where
// it lies and nothing into records (the reader does this and makes the records).
void BM_WalkOnlySimdjsonOnDemand(benchmark::State& state) {
    const simdjson::padded_string text(bench::CatalogueText(static_cast<int>(state.range(0))));
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        size_t strings = 0;
        simdjson::ondemand::document doc = parser.iterate(text);
        for (auto story : doc.get_array()) {
            for (auto field : story.get_object()) {
                simdjson::ondemand::value value = field.value();
                if (value.type() == simdjson::ondemand::json_type::object) {
                    for (auto text : value.get_object()) {
                        strings += text.value().get_raw_json_string().error() ? 0 : 1;
                    }
                } else {
                    strings += value.get_raw_json_string().error() ? 0 : 1;
                }
            }
        }
        benchmark::DoNotOptimize(strings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WalkOnlySimdjsonOnDemand)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The resident memory an import adds at its peak, as a multiple of the text's size (the
// text itself not counted): the kernel's high-water mark, reset before each import.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    return -1;
}

template <typename Import>
double PeakOverText(Import import, const std::string& text) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    const auto stories = import(text);
    const long peak = StatusKb("VmHWM:");
    benchmark::DoNotOptimize(stories.data());
    return static_cast<double>(peak - before) * 1024.0 / static_cast<double>(text.size());
}

void BM_ImportPeakMemory(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    double fast = 0;
    double tree = 0;
    for (auto _ : state) {
        fast = PeakOverText(&JSONImporter::ImportStoriesList, text);
        tree = PeakOverText(&JSONImporter::ImportStoriesListThroughTree, text);
    }
    state.counters["reader_x_text"] = fast;
    state.counters["tree_x_text"] = tree;
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ImportPeakMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the bare parse of the same text into a JSON tree (the tree the importer reads).
void BM_ParseOnlyOrderedTree(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = Json::parse(text);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnlyOrderedTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A second baseline: nlohmann's plain tree, whose objects are sorted maps.
void BM_ParseOnlyPlainTree(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnlyPlainTree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Resources in memory: the generated catalogue and no thumbnails (a card without a
// picture still asks for one).
class BenchResources : public Resources {
  public:
    // The text the catalogue resource reads, as a file would give it (it is not copied
    // here, so that the memory a start adds is the start's own).
    const std::string* catalogue = nullptr;
    std::string owned;
    bool Exists(const std::string& path) const override { return path == "Catalogue/stories"; }
    std::string LoadText(const std::string& path) const override {
        if (path != "Catalogue/stories") {
            throw PlatformError("Resource \"" + path + "\" was not found");
        }
        return *catalogue;
    }
    PicturePtr LoadPicture(const std::string&) const override { return nullptr; }
    AudioClipPtr LoadAudioClip(const std::string& path) const override {
        throw PlatformError("Resource \"" + path + "\" was not found");
    }
    std::string Root() const override { return "memory"; }
};

// The shipped content folder, found from this file's place in the source tree.
std::string ContentFolder() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "content").string();
}

// The generated catalogue in memory, pictures from the shipped content folder.
class ShippedPictures : public BenchResources {
  public:
    ShippedPictures() : content_(ContentFolder()) {}
    PicturePtr LoadPicture(const std::string& path) const override {
        return content_.LoadPicture(bench::ShippedThumbnail(path));
    }

  private:
    ContentResources content_;
};

// The start scene's stories part (and `labels` translated labels) with the generated
// catalogue, a device position in Lisbon, and the first re-ordering done.
class StartScene {
  public:
    StartScene(int stories, int labels, bool shippedThumbnails = false)
        : dir_(std::filesystem::temp_directory_path() /
               ("wayfable-bench-" + std::to_string(::getpid()))),
          files_((dir_ / "cache").string()) {
        std::filesystem::create_directories(dir_ / "cache");
        files_.WriteText(files_.CachePath() + "/cachedinfo.json",
                         R"({"WatchedTutorial":1,"Language":"pt","SelectedLanguage":1})");
        prefs_.SetString("Language", "pt");
        resources_ = shippedThumbnails ? std::make_unique<ShippedPictures>()
                                       : std::make_unique<BenchResources>();
        if (shippedThumbnails) {
            resources_->owned = bench::GeneratedCatalogue(stories);
            resources_->catalogue = &resources_->owned;
        } else {
            resources_->catalogue = &bench::CatalogueText(stories);
        }
        device_.location.position = {38.72f, -9.15f};
        engine_ =
            std::make_unique<Engine>(device_.MakeServices(&files_, &prefs_, resources_.get()));
        engine_->GetLog().SetKeepEntries(false);
        engine_->RegisterScene(0, "Start", [labels](Engine& e, SceneObject& root) {
            SceneObject& canvas = root.AddChild("Canvas");
            for (int i = 0; i < labels; ++i) {
                SceneObject& o = canvas.AddChild(fmt::format("Label{}", i));
                auto& label = o.AddComponent<TextLabel>("English");
                auto& change = o.AddComponent<TextChange>();
                change.textToTranslate = label;
                change.textEnglish = "English";
                change.textPortuguese = "Português";
                change.textSpanish = "Español";
                change.textFrench = "Français";
                change.textItalian = "Italiano";
            }
            AddStoriesList(e, root);
        });
        engine_->LoadScene(0);
        const auto start = std::chrono::steady_clock::now();
        Step();  // the scene comes in and starts
        firstFrameSeconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        list_ = &engine_->FindObject("Canvas/Stories/List")->RequireComponent<StoriesList>();
        list_->sortTimeInterval = 1e9f;  // only the benchmark re-orders after the first time
        for (int i = 0; i < 4; ++i) {
            Step();
        }
    }
    ~StartScene() {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Step() { engine_->Step(1.0 / 30.0); }
    StoriesList& List() { return *list_; }
    Engine& GetEngine() { return *engine_; }
    double FirstFrameSeconds() const { return firstFrameSeconds_; }

  private:
    std::filesystem::path dir_;
    DiskFileSystem files_;
    MemoryPreferences prefs_;
    SimulatedDevice device_;
    std::unique_ptr<BenchResources> resources_;
    std::unique_ptr<Engine> engine_;
    StoriesList* list_ = nullptr;
    double firstFrameSeconds_ = 0.0;
};

// Re-ordering alone: measuring, sorting and putting the start scene's cards in the new
// order, from a place a metre further each time (most cards change place: the stories
// lie closer together than that).
void BM_OrderByLocation(benchmark::State& state) {
    StartScene scene(static_cast<int>(state.range(0)), 0);
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-5f;
        scene.List().OrderByLocation({38.72f + drift, -9.15f});
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderByLocation)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The app's own case: the location component reads the position once, so every
// re-ordering after the first measures from the same place and finds the same order.
void BM_OrderByLocationSamePosition(benchmark::State& state) {
    StartScene scene(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        scene.List().OrderByLocation({38.72f, -9.15f});
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderByLocationSamePosition)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// Re-ordering and the frame after it (where cards made anew would be started and the old
// ones removed); BM_StartSceneFrame is the same frame without a re-ordering.
void BM_OrderByLocationWithRebuild(benchmark::State& state) {
    StartScene scene(static_cast<int>(state.range(0)), 0);
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-5f;
        scene.List().OrderByLocation({38.72f + drift, -9.15f});
        scene.Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderByLocationWithRebuild)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The same with the shipped thumbnails (each story has one of them), read through the
// content resources.
void BM_OrderByLocationWithRebuildAndThumbnails(benchmark::State& state) {
    StartScene scene(static_cast<int>(state.range(0)), 0, true);
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-5f;
        scene.List().OrderByLocation({38.72f + drift, -9.15f});
        scene.Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderByLocationWithRebuildAndThumbnails)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The ordering's plan alone (measuring, sorting, the rows), which the list then applies to
// its rows and the few cards near the screen.
void BM_PlanByLocation(benchmark::State& state) {
    auto stories =
        JSONImporter::ImportStoriesList(bench::CatalogueText(static_cast<int>(state.range(0))));
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-5f;
        auto plan = StoriesList::PlanByLocation(stories, {38.72f + drift, -9.15f}, 0.5f);
        benchmark::DoNotOptimize(plan.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanByLocation)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Baseline: the measuring and sorting alone, on the same records, without the cards.
void BM_MeasureAndSortOnly(benchmark::State& state) {
    auto stories =
        JSONImporter::ImportStoriesList(bench::CatalogueText(static_cast<int>(state.range(0))));
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-5f;
        const glm::vec2 here = StoriesList::SphereDistance({38.72f + drift, -9.15f});
        std::vector<std::pair<float, size_t>> order;
        order.reserve(stories.size());
        for (size_t i = 0; i < stories.size(); ++i) {
            float lat = 0;
            float lon = 0;
            StoriesList::ParseCoordinate(stories[i]->Latitude, StoriesList::kLatitudeLimit, lat);
            StoriesList::ParseCoordinate(stories[i]->Longitude, StoriesList::kLongitudeLimit, lon);
            const float d = glm::length(StoriesList::SphereDistance({lat, lon}) - here);
            stories[i]->distance = d;
            order.emplace_back(d, i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureAndSortOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An ordinary frame of the start scene: 1,000 stories and 20 translated labels, no
// re-ordering due.
void BM_StartSceneFrame(benchmark::State& state) {
    StartScene scene(1000, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Step();
    }
}
BENCHMARK(BM_StartSceneFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// The start scene at catalogue sizes from the shipped one's to far beyond it: the time of
// an ordinary frame (the benchmark's own), the time of the first frame (the catalogue read
// and imported, the rows placed, the cards near the screen made) and the resident memory the scene
// adds at its peak, as a multiple of the catalogue's bytes and in MiB (the catalogue's text not
// counted: it is the file). The kernel's high-water mark is reset before the scene is made.
void BM_StartSceneAtSize(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    StartScene scene(static_cast<int>(state.range(0)), 0);
    const long peak = StatusKb("VmHWM:");
    for (auto _ : state) {
        scene.Step();
    }
    state.counters["first_frame_ms"] = scene.FirstFrameSeconds() * 1e3;
    state.counters["peak_MiB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters["peak_x_text"] =
        static_cast<double>(peak - before) * 1024.0 / static_cast<double>(text.size());
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_StartSceneAtSize)
    ->Arg(12)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
