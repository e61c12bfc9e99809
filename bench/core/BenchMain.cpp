// Runs the benchmarks, then prints how each workload's refresh and select
// compare with a plain copy of its picture, and how the literal algorithms
// compare with ours, one `ratio WORKLOAD NAME VALUE` line each.

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    quarvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char* workload : {"typical", "large", "max"}) {
        reporter.PrintRatio(workload, "refresh/memcpy", std::string("Refresh/") + workload,
                            std::string("Memcpy/") + workload);
        reporter.PrintRatio(workload, "select/memcpy", std::string("Select/") + workload,
                            std::string("Memcpy/") + workload);
    }
    reporter.PrintRatio("typical", "literal/ours", "LiteralSliceSort/typical", "SliceSort/typical");
    return 0;
}
