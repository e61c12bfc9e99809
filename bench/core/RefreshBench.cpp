#include "support/BenchWorkloads.h"

#include "views/RefreshPipeline.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quarvel::bench {
namespace {

// The window as it starts: both sides in Cursor mode, the sheet in a panel of
// a 1024-pixel-wide window, tile 0 (the most used) and tile 1 selected.
struct TEditorSetup {
    TEditingState State;
    TPictures Pictures;
    TViewSettings Settings;

    explicit TEditorSetup(const TWorkload& workload) {
        SetStartDefaults(State);
        State.TileSize = workload.TileSize;
        Pictures.ImageMap = WorkloadMap(workload);
        ApplyCursorColors(Pictures.ImageMap, clLime, clYellow);
        Settings.Sheet.PanelWidth = 1024;
        Settings.Sheet.PanelHeight = 700;
        RefreshAll(State, Pictures, Settings);
        State.TileA = 0;
        State.TileB = 1;
        RefreshAll(State, Pictures, Settings);
    }
};

// The huge workload only where the machine has room for it.
bool Skipped(benchmark::State& run, const TWorkload& workload) {
    std::string why;
    if (&workload == &HugeWorkload() && !HasRoomForHugeWorkload(why)) {
        run.SkipWithError(why.c_str());
        return true;
    }
    return false;
}

void Refresh(benchmark::State& run, const TWorkload& workload) {
    if (Skipped(run, workload))
        return;
    TEditorSetup editor(workload);
    for (auto _ : run) {
        TRedrawResult result = RefreshAll(editor.State, editor.Pictures, editor.Settings);
        benchmark::DoNotOptimize(result);
    }
    run.counters["tiles"] = editor.State.TileCount;
}

// Clicks alternately on two tiles, as a user picking tile A would.
void Select(benchmark::State& run, const TWorkload& workload) {
    if (Skipped(run, workload))
        return;
    TEditorSetup editor(workload);
    TRedrawResult result;
    int32_t tile = 0;
    for (auto _ : run) {
        tile = tile == 2 ? 3 : 2;
        SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::A, tile, result);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(Refresh, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, max, MaxWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, near, NearWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, huge, HugeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, max, MaxWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, huge, HugeWorkload())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
