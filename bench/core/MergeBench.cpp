// The merge assistant on the near workload: the candidate search against
// comparing every pair, a plan down to 4096 tiles, the grid offsets, and the
// damage of a plan against weighted k-medoids on a cut of the map. On the
// wide workload, the best 100 of 26 million candidates against every pair's
// distances and a heap.

#include "support/BenchWorkloads.h"
#include "support/MeasuredValues.h"
#include "support/MergeReferences.h"

#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileReports.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace quarvel::bench {
namespace {

TileCatalog CatalogOf(const TIndexedImage& map, int32_t tileSize) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = tileSize;
    SliceMap(state, map);
    SortTilesByUse(state);
    return MakeTileCatalog(state, map.Palette());
}

// The many workload, and the first rows of it that hold about 4,000
// distinct tiles: how the plan's cost grows with the tiles.
const TileCatalog& ManyCatalog() {
    static const TileCatalog catalog = CatalogOf(WorkloadMap(ManyWorkload()), 8);
    return catalog;
}

const TileCatalog& ManySmallCatalog() {
    static const TileCatalog catalog = [] {
        const TIndexedImage& many = WorkloadMap(ManyWorkload());
        TIndexedImage cut;
        cut.Resize(many.Width(), many.Height() * 4000 / std::max(1, ManyCatalog().TileCount) / 8 * 8);
        cut.CopyPaletteFrom(many);
        for (int32_t y = 0; y < cut.Height(); ++y)
            std::memcpy(cut.PixelRow(y), many.PixelRow(y), size_t(many.Width()));
        return CatalogOf(cut, 8);
    }();
    return catalog;
}

void PlanMany(benchmark::State& run, const TileCatalog& (*catalog)()) {
    const TileCatalog& tiles = catalog();
    const TIndexedImage& map = WorkloadMap(ManyWorkload());
    const double picture = double(map.Width()) * double(map.Height());
    MergePlan plan;
    const double peak = PeakBytesOf(run, picture, [&] { plan = PlanMerges(tiles, tiles.TileCount / 2); });
    run.counters["tiles"] = tiles.TileCount;
    run.counters["damage"] = double(plan.TotalDamage);
    if (&tiles == &ManyCatalog())
        RecordPeakMemory("memory many plan", peak, picture);
    MeasuredValues()["tiles many " + std::string(&tiles == &ManyCatalog() ? "plan" : "plan-small")] =
        std::to_string(tiles.TileCount);
}

// Budgets of a few tiles on the many workload, where the swaps price the
// candidates against every tile rather than their neighbours alone.
void PlanTiny(benchmark::State& run) {
    const TileCatalog& tiles = ManyCatalog();
    const int32_t budget = int32_t(run.range(0));
    MergePlan plan;
    for (auto _ : run)
        plan = PlanMerges(tiles, budget);
    run.counters["tiles"] = tiles.TileCount;
    run.counters["damage"] = double(plan.TotalDamage);
}

const TileCatalog& NearCatalog() {
    static const TileCatalog catalog = CatalogOf(WorkloadMap(NearWorkload()), 8);
    return catalog;
}

const TileCatalog& WideCatalog() {
    static const TileCatalog catalog = CatalogOf(WorkloadMap(WideWorkload()), 8);
    return catalog;
}

// Times `work` and records how much memory it took at its peak beyond what
// was resident before, with the picture it works on counted in. The catalog
// is taken only so that it is made before the measure starts.
template <typename Work>
void MeasureOn(const Workload& workload, [[maybe_unused]] const TileCatalog& catalog, benchmark::State& run,
               const std::string& name, Work work) {
    const TIndexedImage& map = WorkloadMap(workload);
    const double picture = double(map.Width()) * double(map.Height());
    RecordPeakMemory("memory " + workload.Name + " " + name, PeakBytesOf(run, picture, work), picture);
}

template <typename Work>
void MeasureNear(benchmark::State& run, const std::string& name, Work work) {
    MeasureOn(NearWorkload(), NearCatalog(), run, name, work);
}

void Candidates(benchmark::State& run) {
    size_t found = 0;
    MeasureNear(run, "candidates", [&] { found = FindMergeCandidates(NearCatalog(), 8).size(); });
    run.counters["pairs"] = double(found);
}

void AllPairs(benchmark::State& run) {
    size_t found = 0;
    MeasureNear(run, "allpairs", [&] { found = reference::AllPairsCandidates(NearCatalog(), 8).size(); });
    run.counters["pairs"] = double(found);
}

// Out to the whole tile every pair is a candidate: 26.4 million of them.
void WideSuggest(benchmark::State& run) {
    CandidateSelection found;
    MeasureOn(WideWorkload(), WideCatalog(), run, "suggest",
              [&] { found = FindBestMergeCandidates(WideCatalog(), 64, 100); });
    run.counters["pairs"] = double(found.Total);
}

void WideAllPairs(benchmark::State& run) {
    CandidateSelection found;
    MeasureOn(WideWorkload(), WideCatalog(), run, "allpairs",
              [&] { found = reference::AllPairsBestCandidates(WideCatalog(), 64, 100); });
    run.counters["pairs"] = double(found.Total);
    if (found.Best != FindBestMergeCandidates(WideCatalog(), 64, 100).Best)
        run.SkipWithError("the search and the reference disagree");
}

void Plan(benchmark::State& run) {
    MergePlan plan;
    MeasureNear(run, "plan", [&] { plan = PlanMerges(NearCatalog(), 4096); });
    run.counters["damage"] = double(plan.TotalDamage);
}

void Offsets(benchmark::State& run) {
    MeasureNear(run, "offsets", [&] {
        benchmark::DoNotOptimize(CountTilesAtOffsets(WorkloadMap(NearWorkload()), 8));
    });
}

// The first rows of the near map, tall enough to hold 2000 distinct tiles,
// where the full table of pairs that k-medoids needs is affordable. The
// budget keeps the near map's proportion of 4096 survivors to 30000 tiles.
void PlanAgainstReference(benchmark::State& run) {
    const TIndexedImage& near = WorkloadMap(NearWorkload());
    TIndexedImage cut;
    TileCatalog catalog;
    for (int32_t height = 8; height <= near.Height(); height += 8) {
        cut.Resize(near.Width(), height);
        cut.CopyPaletteFrom(near);
        std::memcpy(cut.PixelRow(height - 8), near.PixelRow(height - 8), size_t(near.Width()) * 8);
        catalog = CatalogOf(cut, 8);
        if (catalog.TileCount >= 2000)
            break;
    }
    const int32_t budget = int32_t(int64_t(catalog.TileCount) * 4096 / 30000);
    MergePlan plan;
    for (auto _ : run)
        plan = PlanMerges(catalog, budget);
    const int64_t reference = reference::PamDamage(catalog, budget);
    run.counters["tiles"] = catalog.TileCount;
    run.counters["plan"] = double(plan.TotalDamage);
    run.counters["reference"] = double(reference);
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", reference > 0 ? double(plan.TotalDamage) / double(reference) : 1.0);
    MeasuredValues()["ratio near plan/reference"] = text;
}

BENCHMARK(Candidates)->Name("Candidates/near")->Unit(benchmark::kMillisecond);
BENCHMARK(AllPairs)->Name("AllPairs/near")->Unit(benchmark::kMillisecond);
BENCHMARK(WideSuggest)->Name("Suggest/wide")->Unit(benchmark::kMillisecond);
BENCHMARK(WideAllPairs)->Name("AllPairs/wide")->Unit(benchmark::kMillisecond);
BENCHMARK(Plan)->Name("Plan/near")->Unit(benchmark::kMillisecond);
BENCHMARK(Offsets)->Name("Offsets/near")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanMany, many, ManyCatalog)->Name("Plan/many")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanMany, small, ManySmallCatalog)->Name("PlanSmall/many")->Unit(benchmark::kMillisecond);
BENCHMARK(PlanTiny)->Name("PlanTiny/many")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanAgainstReference)->Name("PlanReference/near")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench

namespace quarvel::bench {
namespace {

// Plans with a pixel limit, budget half the tiles: the limit's neighbourhood
// holds every pair within it, which on textured art is most of the search.
// Argument: the limit in pixels. The cut of the many map (about 4,000
// tiles) tells how the cost grows; its memory is not recorded.
void PlanLimit(benchmark::State& run, const Workload& (*workload)(), const TileCatalog& (*catalog)(),
               const char* name) {
    const TileCatalog& tiles = catalog();
    const int32_t limit = int32_t(run.range(0));
    const TIndexedImage& map = WorkloadMap(workload());
    const double picture = double(map.Width()) * double(map.Height());
    MergePlan plan;
    const double peak =
        PeakBytesOf(run, picture, [&] { plan = PlanMerges(tiles, tiles.TileCount / 2, limit); });
    run.counters["tiles"] = tiles.TileCount;
    run.counters["damage"] = double(plan.TotalDamage);
    run.counters["reached"] = plan.Reached;
    if (name != nullptr)
        RecordPeakMemory("memory " + workload().Name + " " + name + "-" + std::to_string(limit), peak, picture);
}

BENCHMARK_CAPTURE(PlanLimit, many, ManyWorkload, ManyCatalog, "plan-limit")
    ->Name("PlanLimit/many")->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanLimit, small, ManyWorkload, ManySmallCatalog, nullptr)
    ->Name("PlanLimitSmall/many")->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanLimit, near, NearWorkload, NearCatalog, "plan-limit")
    ->Name("PlanLimit/near")->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
