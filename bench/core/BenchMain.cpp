// Runs the benchmarks, then prints how each workload's refresh and select
// compare with a plain copy of its picture, how the literal algorithms
// compare with ours and how loading a map compares with reading its file,
// one `ratio WORKLOAD NAME VALUE` line each.

#include "HistoryBench.h"
#include "support/BenchWorkloads.h"
#include "support/MeasuredValues.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// The run has to come before the printing: the reporter and the measured values are filled while
// the benchmarks run, and the code after Shutdown only reads them. The names passed to PrintRatio
// repeat the registered benchmark names, so renaming a benchmark means changing its string here
// too.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistake and ends the
    // program with status 1 before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    quarvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // These three workloads are the ones registered for Refresh, Select and Memcpy alike.
    for (const char* workload : {"typical", "large", "max"}) {
        reporter.PrintRatio(workload, "refresh/memcpy", std::string("Refresh/") + workload,
                            std::string("Memcpy/") + workload);
        reporter.PrintRatio(workload, "select/memcpy", std::string("Select/") + workload,
                            std::string("Memcpy/") + workload);
    }
    // No Memcpy is registered for the huge workload, so its selection is held against the typical
    // one and its zoom against its own refresh.
    reporter.PrintRatio("huge", "select/typical-select", "Select/huge", "Select/typical");
    reporter.PrintRatio("huge", "zoom/refresh", "Zoom/huge", "Refresh/huge");
    reporter.PrintRatio("typical", "literal/ours", "LiteralSliceSort/typical", "SliceSort/typical");
    reporter.PrintRatio("large", "load/read", "Load/large", "Read/large");
    reporter.PrintRatio("huge", "load/read", "Load/huge", "Read/huge");
    reporter.PrintRatio("large", "truecolor-load/indexed-load", "Load/truecolor", "Load/large");
    std::string why;
    // The benchmarks on the huge workload skip themselves on this same test, so the line gives the
    // reason their results are absent.
    if (!quarvel::bench::HasRoomForHugeWorkload(why))
        std::printf("huge workload %s\n", why.c_str());
    // The base here is the refresh made through a Document, as the undo and redo are, and not
    // Refresh/large, which calls RefreshAll directly.
    reporter.PrintRatio("large", "undo-replace/refresh", "UndoReplace/large", "DocumentRefresh/large");
    reporter.PrintRatio("large", "redo-replace/refresh", "RedoReplace/large", "DocumentRefresh/large");
    // The value starts at -1 and is set only by the strokes benchmark, so a run that filters it
    // out prints no line.
    if (quarvel::bench::HistoryMiBAfterStrokes >= 0)
        std::printf("ratio large history-MiB-after-200-strokes %.2f\n", quarvel::bench::HistoryMiBAfterStrokes);
    reporter.PrintRatio("near", "allpairs/candidates", "AllPairs/near", "Candidates/near");
    reporter.PrintRatio("near", "candidates/refresh", "Candidates/near", "Refresh/near");
    reporter.PrintRatio("near", "plan/refresh", "Plan/near", "Refresh/near");
    reporter.PrintRatio("near", "flip-plan/plan", "FlipPlan/near", "Plan/near");
    reporter.PrintRatio("wide", "suggest/allpairs", "Suggest/wide", "AllPairs/wide");
    reporter.PrintRatio("near", "offsets/refresh", "Offsets/near", "Refresh/near");
    reporter.PrintRatio("many", "plan/refresh", "Plan/many", "Refresh/many");
    reporter.PrintRatio("many", "plan/plan-small", "Plan/many", "PlanSmall/many");
    // The budgets must match the arguments PlanTiny is registered with, since the library appends
    // each to the name, as in PlanTiny/many/4.
    for (const char* budget : {"1", "4", "16"})
        reporter.PrintRatio("many", std::string("plan-budget-") + budget + "/plan",
                            std::string("PlanTiny/many/") + budget, "Plan/many");
    for (const auto& [name, value] : quarvel::bench::MeasuredValues())
        std::printf("%s %s\n", name.c_str(), value.c_str());
    return 0;
}
