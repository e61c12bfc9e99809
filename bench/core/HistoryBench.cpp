#include "HistoryBench.h"

#include "support/BenchWorkloads.h"

#include "editor/Document.h"
#include "imaging/BmpWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace quarvel::bench {

double HistoryMiBAfterStrokes = -1;

namespace {

// The document as the window leaves it after loading the workload's map from
// a file: the sheet in a panel of a 1024-pixel-wide window, tile 0 (the most
// used) as A and tile 1 as B.
std::unique_ptr<Document> LoadedDocument(const Workload& workload) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quarvel-bench-" + std::to_string(::getpid()) + "-" + workload.Name + ".bmp"))
                                 .string();
    WriteBmpFile(WorkloadMap(workload), path);
    auto document = std::make_unique<Document>();
    ViewSettings settings;
    settings.Sheet.PanelWidth = 1024;
    settings.Sheet.PanelHeight = 700;
    document->SetViewSettings(settings);
    if (workload.TileSize != document->State().TileSize)
        document->ChangeTileSize(workload.TileSize);
    document->Load(path);
    std::filesystem::remove(path);
    // The sheet's second tile: the sheet is at least one column wide.
    const int32_t cell = workload.TileSize * document->Settings().TilesetZoom;
    document->SelectAtSheet({false, true}, cell, 0);
    if (document->State().TileB != 1)
        document->SelectAtSheet({false, true}, 0, cell);
    return document;
}

void DocumentRefresh(benchmark::State& run, const Workload& workload) {
    auto document = LoadedDocument(workload);
    for (auto _ : run) {
        RedrawResult result = document->Refresh();
        benchmark::DoNotOptimize(result);
    }
}

// ">" once, then each iteration times the undo (or the redo) alone.
void HistoryStep(benchmark::State& run, const Workload& workload, bool timeUndo) {
    auto document = LoadedDocument(workload);
    document->Replace(ReplaceDirection::BWithA);
    if (!document->CanUndo()) {
        run.SkipWithError("the replacement changed nothing");
        return;
    }
    for (auto _ : run) {
        if (!timeUndo) {
            run.PauseTiming();
            document->Undo();
            run.ResumeTiming();
            benchmark::DoNotOptimize(document->Redo());
        } else {
            benchmark::DoNotOptimize(document->Undo());
            run.PauseTiming();
            document->Redo();
            run.ResumeTiming();
        }
    }
    run.counters["cells"] = double(document->History().NextUndo().Cells.size());
}

void UndoReplace(benchmark::State& run, const Workload& workload) { HistoryStep(run, workload, true); }
void RedoReplace(benchmark::State& run, const Workload& workload) { HistoryStep(run, workload, false); }

// 200 strokes, each a short line on the most used tiles in turn, as a user
// touching up the ground tiles would; reports what the history then holds.
void HistoryAfterStrokes(benchmark::State& run, const Workload& workload) {
    auto document = LoadedDocument(workload);
    const int32_t cell = workload.TileSize * document->Settings().TilesetZoom;
    const int32_t columns = std::max(1, document->Pictures().ImageTileset.Width() / workload.TileSize);
    for (auto _ : run) {
        for (int32_t stroke = 0; stroke < 200; ++stroke) {
            const int32_t tile = stroke % std::max(1, document->State().TileCount);
            document->SelectAtSheet({true, false}, (tile % columns) * cell, (tile / columns) * cell);
            document->BeginStroke(CloseUp::A, {true, false}, 0, 0);
            document->MoveStroke({true, false}, 255, 255 - (stroke % 256));
            document->EndStroke();
        }
    }
    HistoryMiBAfterStrokes = double(document->History().Bytes()) / double(1 << 20);
    run.counters["steps"] = double(document->History().UndoCount());
    run.counters["MiB"] = HistoryMiBAfterStrokes;
}

BENCHMARK_CAPTURE(DocumentRefresh, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UndoReplace, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedoReplace, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAfterStrokes, large, LargeWorkload())->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quarvel::bench
