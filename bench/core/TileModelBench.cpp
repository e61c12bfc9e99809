/*
 * Times the tile model's whole-picture work: copying the pixels, slicing a map and sorting its
 * tiles, the literal form of the same two steps, and replacing one tile by another. Apart from the
 * plain copy, each benchmark starts from a state that SlicedState has already cut and sorted, so
 * the first timed round does not begin with an empty one. The workload maps are shared and only
 * read; Replace, which changes pixels, works on its own copy.
 */
#include "support/BenchWorkloads.h"

#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "support/LiteralTileModel.h"
#include "support/ReplaceReference.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace quarvel::bench {
namespace {

// The tile size is set after the defaults, so that they cannot override it, and before SliceMap,
// which gets it only through the state. Sorting last puts the most used tile at 0 and the rarest
// at TileCount - 1, which Replace relies on.
EditingState SlicedState(const Workload& workload, const TIndexedImage& map) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = workload.TileSize;
    SliceMap(state, map);
    SortTilesByUse(state);
    return state;
}

// The floor every whole-picture operation is held against.
void Memcpy(benchmark::State& run, const Workload& workload) {
    const TIndexedImage& map = WorkloadMap(workload);
    const size_t bytes = size_t(map.Width()) * size_t(map.Height());
    // Filling the buffer writes to its memory before the timing starts, so the first copy does not
    // pay for fresh pages.
    std::vector<uint8_t> copy(bytes, 1);
    for (auto _ : run) {
        std::memcpy(copy.data(), map.Pixels(), bytes);
        // Nothing reads the copy, so without these two calls the compiler could drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    run.SetBytesProcessed(int64_t(run.iterations()) * int64_t(bytes));
}

void SliceSort(benchmark::State& run, const Workload& workload) {
    const TIndexedImage& map = WorkloadMap(workload);
    EditingState state = SlicedState(workload, map);
    for (auto _ : run) {
        // The state is not reset between rounds: each slice starts from the sorted result of the
        // round before, on the same unchanged map.
        SliceMap(state, map);
        SortTilesByUse(state);
        benchmark::DoNotOptimize(state.TileMap.data());
    }
    run.counters["tiles"] = state.TileCount;
}

void LiteralSliceSort(benchmark::State& run, const Workload& workload) {
    const TIndexedImage& map = WorkloadMap(workload);
    EditingState state = SlicedState(workload, map);
    for (auto _ : run) {
        // The qualifiers matter: without them this would time the same functions as SliceSort, and
        // the literal/ours ratio would compare them with themselves.
        literal::SliceMap(state, map);
        literal::SortTilesByUse(state);
        benchmark::DoNotOptimize(state.TileMap.data());
    }
    run.counters["tiles"] = state.TileCount;
}

// Replaces the rarest tile by the most used one. Every round starts again
// from the freshly cut map, restored into the same buffers outside the timing,
// so that the replacement runs on warm memory as it does in the editor.
void Replace(benchmark::State& run, const Workload& workload) {
    const TIndexedImage& original = WorkloadMap(workload);
    // This copy stays untouched as the source for every round, while state and map below are the
    // ones the replacement changes.
    const EditingState sliced = SlicedState(workload, original);
    EditingState state = sliced;
    TIndexedImage map = original;
    const size_t pixels = size_t(map.Width()) * size_t(map.Height());
    for (auto _ : run) {
        run.PauseTiming();
        // Without this restoring, each round after the first would work on the result of the
        // previous replacement.
        state.TileMap = sliced.TileMap;
        state.Tiles = sliced.Tiles;
        state.TileCount = sliced.TileCount;
        state.TileCapacity = sliced.TileCapacity;
        state.TileA = 0;
        // With 500 tiles, A is tile 0 and B is tile 499, and BWithA puts A in the place of B.
        state.TileB = sliced.TileCount - 1;
        std::memcpy(map.Pixels(), original.Pixels(), pixels);
        run.ResumeTiming();
        // The timed call is the replacement from the reference namespace, not the one Document
        // runs.
        reference::ReplaceTile(state, map, ReplaceDirection::BWithA);
        benchmark::DoNotOptimize(state.TileCount);
    }
}

// The second argument becomes the end of the name, as in Memcpy/typical, which the ratio lines
// look up.
BENCHMARK_CAPTURE(Memcpy, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, max, MaxWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SliceSort, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SliceSort, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SliceSort, max, MaxWorkload())->Unit(benchmark::kMillisecond);
// The literal form runs on the typical workload alone, so that is the only one with a literal/ours
// ratio.
BENCHMARK_CAPTURE(LiteralSliceSort, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replace, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replace, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Replace, max, MaxWorkload())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
