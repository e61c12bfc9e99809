// What the map view costs to paint: the visible part of a large map shown at
// 4x against a typical map at 2x. Only the exposed area is converted, so the
// two should cost about the same; the ratio is printed for `make bench`.
// A left-button drag over the large map is measured too: every move runs the
// selection redraw of map, sheet, close-ups and texts, then the repaint.

#include "app/ProgramSettings.h"
#include "app/TDialogs.h"
#include "app/TZoomedImage.h"
#include "app/UnitMain.h"
#include "imaging/BmpWriter.h"
#include "imaging/TIndexedImage.h"
#include "support/BenchWorkloads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using quarvel::TIndexedImage;

class TNoDialogs : public TDialogs {
public:
    explicit TNoDialogs(std::string importPath = {}) : importPath_(std::move(importPath)) {}
    std::optional<std::string> OpenImportFile() override {
        if (importPath_.empty())
            return std::nullopt;
        return importPath_;
    }
    std::optional<std::string> SaveExportFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> SaveTiledMapFile(const std::string&) override { return std::nullopt; }
    std::optional<quarvel::TColor> ChooseColor(quarvel::TColor) override { return std::nullopt; }
    void ShowError(const std::string& message) override { std::fprintf(stderr, "error: %s\n", message.c_str()); }
    void ShowNote(const std::string&) override {}
    ExportChangesAnswer AskExportChanges(const std::string&) override { return ExportChangesAnswer::Discard; }

private:
    std::string importPath_;
};

struct Workload {
    const char* Name;
    int32_t Size;      // square picture
    int32_t TileSize;
    int32_t Distinct;  // tiles to draw the cells from
    const char* ZoomButton;
};

const Workload Large{"large", 4096, 8, 30000, "SpeedButtonMap4x"};
const Workload Typical{"typical", 1024, 16, 500, "SpeedButtonMap2x"};

// Random tiles, each made distinct by its number in its first bytes; every
// cell takes one of them at random. Fixed seed: the same map on every run.
TIndexedImage MakeMap(const Workload& workload) {
    std::mt19937 random(20240611u + uint32_t(workload.Size));
    const int32_t tileBytes = workload.TileSize * workload.TileSize;
    std::vector<uint8_t> tiles(size_t(workload.Distinct) * size_t(tileBytes));
    for (int32_t t = 0; t < workload.Distinct; ++t) {
        uint8_t* tile = tiles.data() + size_t(t) * size_t(tileBytes);
        const uint8_t base = uint8_t(random() % 240);
        for (int32_t i = 0; i < tileBytes; ++i)
            tile[i] = uint8_t(base + random() % 8);
        tile[0] = uint8_t(t);
        tile[1] = uint8_t(t >> 8);
    }
    TIndexedImage map;
    map.Resize(workload.Size, workload.Size);
    quarvel::PaletteColors palette{};
    for (auto& entry : palette)
        entry = quarvel::Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())};
    map.WritePalette(palette);
    const int32_t cells = workload.Size / workload.TileSize;
    for (int32_t row = 0; row < cells; ++row)
        for (int32_t column = 0; column < cells; ++column) {
            const uint8_t* tile = tiles.data() + size_t(random() % uint32_t(workload.Distinct)) * size_t(tileBytes);
            for (int32_t y = 0; y < workload.TileSize; ++y)
                std::copy(tile + y * workload.TileSize, tile + (y + 1) * workload.TileSize,
                          map.PixelRow(row * workload.TileSize + y) + column * workload.TileSize);
        }
    return map;
}

// The workload's map as a BMP file, in a folder removed at exit.
std::string WrittenMap(const Workload& workload) {
    static QTemporaryDir folder;
    const std::string path = (folder.path() + "/" + workload.Name + ".bmp").toStdString();
    quarvel::WriteBmpFile(MakeMap(workload), path);
    return path;
}

// The editor with the workload's map loaded and zoomed, shown off screen.
struct EditorUnderTest {
    explicit EditorUnderTest(const Workload& workload) : EditorUnderTest(workload, WrittenMap(workload)) {}

    EditorUnderTest(const Workload& workload, const std::string& path) {
        // The tile size first, as a user must for a map with too many
        // distinct 16-pixel tiles, then the import.
        form = std::make_unique<TFormMain>(std::string(), std::make_unique<TNoDialogs>(path));
        if (workload.TileSize == 8)
            form->findChild<QComboBox*>(QStringLiteral("ComboBoxSize"))->setCurrentIndex(0);
        form->findChild<QToolButton*>(QStringLiteral("SpeedButtonImport"))->click();
        form->findChild<QToolButton*>(QString::fromLatin1(workload.ZoomButton))->click();
        form->show();
        QCoreApplication::processEvents();
        map = form->findChild<TZoomedImage*>(QStringLiteral("ImageMap"));
        scroller = form->findChild<QScrollArea*>(QStringLiteral("ScrollBoxMap"));
        // Look at the middle of the map.
        scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum() / 2);
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
    }

    QRect VisibleArea() const {
        const QPoint origin = map->mapFrom(scroller->viewport(), QPoint(0, 0));
        return QRect(origin, scroller->viewport()->size()).intersected(map->rect());
    }

    std::unique_ptr<TFormMain> form;
    TZoomedImage* map = nullptr;
    QScrollArea* scroller = nullptr;
};

std::map<std::string, double> secondsPerPaint;

void PaintVisibleMap(benchmark::State& state, const Workload* workload) {
    EditorUnderTest editor(*workload);
    const QRect area = editor.VisibleArea();
    QImage canvas(area.size(), QImage::Format_RGB32);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&canvas);
        painter.translate(-area.topLeft());
        editor.map->PaintArea(painter, area);
        painter.end();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    secondsPerPaint[workload->Name] = seconds / double(state.iterations());
    state.counters["view_px"] = double(editor.map->width());
    state.counters["area_px"] = double(area.width()) * area.height();
    state.counters["tiles"] = double(editor.form->State().TileCount);
}

// Alternates between two cells a few tiles apart, both in view: every move
// changes the selection.
void LeftDrag(benchmark::State& state, EditorUnderTest& editor) {
    const QRect area = editor.VisibleArea();
    int step = 0;
    for (auto _ : state) {
        const QPoint at = area.topLeft() + QPoint(40 + (step++ % 2) * 100, 40);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(editor.map->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.map, &move);
        QCoreApplication::processEvents();
    }
    state.counters["moves_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void LeftDragOverLargeMap(benchmark::State& state) {
    EditorUnderTest editor(Large);
    LeftDrag(state, editor);
}

// The huge map of the core benchmark (16384 x 16384, 8-pixel tiles) at 4x.
void LeftDragOverHugeMap(benchmark::State& state) {
    const quarvel::bench::Workload& huge = quarvel::bench::HugeWorkload();
    std::string why;
    if (!quarvel::bench::HasRoomForHugeWorkload(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const Workload shape{"huge", huge.Width, huge.TileSize, huge.Distinct, "SpeedButtonMap4x"};
    EditorUnderTest editor(shape, quarvel::bench::WorkloadFile(huge));
    LeftDrag(state, editor);
}

}  // namespace

BENCHMARK_CAPTURE(PaintVisibleMap, large_4x, &Large)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintVisibleMap, typical_2x, &Typical)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(LeftDragOverLargeMap)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(LeftDragOverHugeMap)->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The maps the bench opens are remembered in a folder of this run only.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QApplication application(argc, argv);
    SetUpProgramSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerPaint.count("large") != 0 && secondsPerPaint.count("typical") != 0)
        std::printf("ratio large/typical paint %.3f\n", secondsPerPaint["large"] / secondsPerPaint["typical"]);
    return 0;
}
