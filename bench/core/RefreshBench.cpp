#include "support/BenchWorkloads.h"

#include "views/DrawMap.h"
#include "editor/Refresh.h"
#include "support/ViewReferences.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::bench {
namespace {

// The window as it starts: both sides in Cursor mode, the sheet in a panel of
// a 1024-pixel-wide window, tile 0 (the most used) and tile 1 selected.
struct EditorSetup {
    EditingState State;
    ViewPictures Pictures;
    ViewSettings Settings;

    explicit EditorSetup(const Workload& workload) {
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
bool Skipped(benchmark::State& run, const Workload& workload) {
    std::string why;
    if (&workload == &HugeWorkload() && !HasRoomForHugeWorkload(why)) {
        run.SkipWithError(why.c_str());
        return true;
    }
    return false;
}

void Refresh(benchmark::State& run, const Workload& workload) {
    if (Skipped(run, workload))
        return;
    EditorSetup editor(workload);
    for (auto _ : run) {
        RedrawResult result = RefreshAll(editor.State, editor.Pictures, editor.Settings);
        benchmark::DoNotOptimize(result);
    }
    run.counters["tiles"] = editor.State.TileCount;
}

// What the map view then shows: the window's map area (1298 x 370 screen
// pixels) in the middle of the map, composed with its overlays and turned
// into colours, as the view paints it. The map view composes only what it
// shows, so this is part of what a selection or a zoom costs.
void ShowVisibleMap(const EditorSetup& editor, std::vector<uint32_t>& screen) {
    const TIndexedImage& map = editor.Pictures.ImageMap;
    const int32_t zoom = editor.Settings.MapZoom;
    const int32_t width = std::min(map.Width(), (1298 + zoom - 1) / zoom);
    const int32_t height = std::min(map.Height(), (370 + zoom - 1) / zoom);
    const int32_t left = (map.Width() - width) / 2;
    const int32_t top = (map.Height() - height) / 2;
    uint32_t colors[256];
    const PaletteColors& palette = map.Palette();
    for (size_t i = 0; i < 256; ++i)
        colors[i] = uint32_t(palette[i].Red) << 16 | uint32_t(palette[i].Green) << 8 | palette[i].Blue;
    std::vector<uint8_t> row(size_t(std::max(width, 0)));
    screen.resize(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    for (int32_t y = 0; y < height; ++y) {
        ComposeMapRow(editor.State, map, editor.Pictures.Drawn.Marks, top + y, left, left + width, row.data());
        for (int32_t x = 0; x < width; ++x)
            screen[size_t(y) * size_t(width) + size_t(x)] = colors[row[size_t(x)]];
    }
    benchmark::DoNotOptimize(screen.data());
}

// Clicks alternately on two tiles, as a user picking tile A would, and shows
// the map view.
void Select(benchmark::State& run, const Workload& workload) {
    if (Skipped(run, workload))
        return;
    EditorSetup editor(workload);
    RedrawResult result;
    std::vector<uint32_t> screen;
    int32_t tile = 0;
    for (auto _ : run) {
        tile = tile == 2 ? 3 : 2;
        test::SelectTile(editor.State, editor.Pictures, editor.Settings, test::Selection::A, tile, result);
        ShowVisibleMap(editor, screen);
        benchmark::DoNotOptimize(result);
    }
}

// Switches the map between zoom 2 and 4, as the zoom buttons do, and shows
// the map view: what the document runs for a zoom.
void Zoom(benchmark::State& run, const Workload& workload) {
    if (Skipped(run, workload))
        return;
    EditorSetup editor(workload);
    std::vector<uint32_t> screen;
    for (auto _ : run) {
        editor.Settings.MapZoom = editor.Settings.MapZoom == 2 ? 4 : 2;
        RedrawResult result = RedrawChanged(editor.State, editor.Pictures, editor.Settings, ChangedMapZoom);
        ShowVisibleMap(editor, screen);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(Refresh, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, max, MaxWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, near, NearWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, many, ManyWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, huge, HugeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, max, MaxWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Select, huge, HugeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Zoom, typical, TypicalWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Zoom, huge, HugeWorkload())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
