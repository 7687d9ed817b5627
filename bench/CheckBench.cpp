// `wayfable check` on generated catalogues: the whole check of one catalogue text (parse,
// every story's checks and thumbnail look-up, and the check across files for a character
// per story) against the shipped content folder. Linear when the time per story holds
// from 1k to 100k stories. The baselines, on the same text in the same run: the app's
// import of the catalogue into its records, and simdjson's tree of the text alone.
#include <benchmark/benchmark.h>

#include <string>

#include <simdjson.h>

#include "bench/GeneratedCatalogue.h"
#include "catalogue/JSONImporter.h"
#include "desktop/ContentChecker.h"

namespace {

using namespace wf;

void BM_CheckCatalogue(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        host::ContentChecker checker(WF_SOURCE_DIR "/content");
        checker.CheckText("stories.json", text);
        checker.Finish();
        benchmark::DoNotOptimize(checker.Problems().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: what the app does with the same catalogue when it loads it.
void BM_CheckBaselineImport(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(JSONImporter::ImportStoriesList(text).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckBaselineImport)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Baseline: the parse alone, simdjson's tree of the text, which the check walks.
void BM_CheckBaselineParse(benchmark::State& state) {
    const std::string& text = bench::CatalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(text).get(root));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckBaselineParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
