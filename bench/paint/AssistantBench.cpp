// The merge assistant driven in the real window on the near workload (the
// core benchmark's map: 4096 x 4096, 8-pixel tiles, about 30000 tiles in
// families of near-duplicates). Two figures:
//   ratio near assistant/candidates+refresh: from opening the assistant to
//     its candidates shown, over one candidate search plus one refresh
//     measured here on the same map; at most 1 when the window adds nothing
//     but its drawing to the search.
//   ratio near assistant-gap/200ms: the longest the window's event loop went
//     without turning while the assistant found candidates, counted the
//     report (every grid offset) and planned down to 4096 tiles (cancelled
//     after 3 s, if it takes longer), over 200 ms.
//     The map view is repainted on every turn, so this is the longest the
//     window stopped repainting; at most 1.

#include "app/TDialogs.h"
#include "app/TDocumentHost.h"
#include "app/TMergeAssistant.h"
#include "app/UnitMain.h"
#include "imaging/BmpWriter.h"
#include "support/BenchWorkloads.h"
#include "tiles/MergeCandidates.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

class TSilentDialogs : public TDialogs {
public:
    std::optional<std::string> OpenImportFile() override { return std::nullopt; }
    std::optional<std::string> SaveExportFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> SaveTiledMapFile(const std::string&) override { return std::nullopt; }
    std::optional<quarvel::TColor> ChooseColor(quarvel::TColor) override { return std::nullopt; }
    void ShowError(const std::string& message) override { std::fprintf(stderr, "error: %s\n", message.c_str()); }
    void ShowNote(const std::string&) override {}
    ExportChangesAnswer AskExportChanges(const std::string&) override { return ExportChangesAnswer::Discard; }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Turns of the event loop, each repainting the map view, and the longest
// time between two of them.
class GapWatch : public QObject {
public:
    GapWatch(QWidget* view) : view_(view) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            view_->repaint();
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    qint64 Stop() {
        timer_.stop();
        return std::max(longest_, clock_.elapsed() - last_);
    }

private:
    QWidget* view_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

void WaitIdle(const TMergeAssistant* assistant) {
    while (assistant->Busy())
        QTest::qWait(5);
}

void AssistantOnNearMap(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/near.bmp").toStdString();
    quarvel::WriteBmpFile(quarvel::bench::WorkloadMap(quarvel::bench::NearWorkload()), path);
    TFormMain form(path, std::make_unique<TSilentDialogs>());
    form.findChild<QComboBox*>(QStringLiteral("ComboBoxSize"))->setCurrentIndex(0);
    form.show();
    QCoreApplication::processEvents();

    // The references, on the same map in this process.
    const auto refreshStart = std::chrono::steady_clock::now();
    form.Host().RunCommand([](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> { return document.Refresh(); });
    const double refresh = Seconds(std::chrono::steady_clock::now() - refreshStart);
    const quarvel::TileCatalog catalog = form.EditorDocument().MakeCatalog();
    const auto searchStart = std::chrono::steady_clock::now();
    // The assistant shows the best of them only.
    const size_t found =
        quarvel::FindBestMergeCandidates(catalog, quarvel::DefaultMaxPixels(8), size_t(TMergeAssistant::ShownCandidates))
            .Best.size();
    const double search = Seconds(std::chrono::steady_clock::now() - searchStart);

    GapWatch watch(form.findChild<QWidget*>(QStringLiteral("ImageMap")));
    double shown = 0, report = 0, plan = 0, cancelled = -1;
    qint64 gap = 0;
    for (auto _ : state) {
        const auto openStart = std::chrono::steady_clock::now();
        form.findChild<QAction*>(QStringLiteral("ActionMergeAssistant"))->trigger();
        auto* assistant = form.findChild<TMergeAssistant*>();
        while (assistant->Candidates().size() != found || assistant->Busy())
            QTest::qWait(1);
        shown = Seconds(std::chrono::steady_clock::now() - openStart);

        // Everything again with the window repainting all the time: the
        // search at another radius and back, the report, the plan.
        watch.Start();
        auto* maxPixels = assistant->findChild<QSpinBox*>(QStringLiteral("SpinMaxPixels"));
        maxPixels->setValue(maxPixels->value() - 1);
        WaitIdle(assistant);
        maxPixels->setValue(maxPixels->value() + 1);
        WaitIdle(assistant);
        const auto reportStart = std::chrono::steady_clock::now();
        auto* tabs = assistant->findChild<QTabWidget*>(QStringLiteral("TabsAssistant"));
        tabs->setCurrentIndex(tabs->count() - 1);  // the report
        WaitIdle(assistant);
        report = Seconds(std::chrono::steady_clock::now() - reportStart);
        const auto planStart = std::chrono::steady_clock::now();
        assistant->findChild<QSpinBox*>(QStringLiteral("SpinBudget"))->setValue(4096);
        assistant->findChild<QPushButton*>(QStringLiteral("ButtonPlan"))->click();
        // A plan that takes longer than a few seconds is cancelled, as a user
        // would: how soon the window is idle again is measured too.
        while (assistant->Busy() && Seconds(std::chrono::steady_clock::now() - planStart) < 3)
            QTest::qWait(5);
        plan = Seconds(std::chrono::steady_clock::now() - planStart);
        if (assistant->Busy()) {
            const auto cancelStart = std::chrono::steady_clock::now();
            assistant->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
            while (assistant->ThreadsAlive())
                QTest::qWait(1);
            cancelled = Seconds(std::chrono::steady_clock::now() - cancelStart);
        }
        gap = watch.Stop();
        tabs->setCurrentIndex(0);
        form.findChild<QDockWidget*>(QStringLiteral("DockMergeAssistant"))->close();
    }
    state.counters["candidates"] = double(found);
    state.counters["shown_ms"] = shown * 1000;
    state.counters["search_ms"] = search * 1000;
    state.counters["refresh_ms"] = refresh * 1000;
    state.counters["gap_ms"] = double(gap);
    state.counters["report_ms"] = report * 1000;
    state.counters["plan_ms"] = plan * 1000;
    state.counters["cancel_ms"] = cancelled * 1000;  // -1000: the plan ended by itself
    std::printf("ratio near assistant/candidates+refresh %.3f\n", shown / (search + refresh));
    std::printf("ratio near assistant-gap/200ms %.3f\n", double(gap) / 200.0);
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(AssistantOnNearMap)->Iterations(1)->Unit(benchmark::kMillisecond);
