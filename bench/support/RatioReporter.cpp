#include "RatioReporter.h"

#include <cstdio>
#include <unistd.h>

namespace quarvel::bench {

// Colors only on a terminal: scripts read the ratio lines from a pipe or a
// file, and a colour code left in front of the first one would hide it.
RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions the median stands for the benchmark, otherwise its
        // one run does.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if ((run.run_type != Run::RT_Iteration && !median) || run.iterations <= 0 || run.error_occurred)
            continue;
        // Processor time, not wall time: every benchmark here runs on one
        // thread, and on a shared machine the wall clock also counts the time
        // other processes held the core.
        const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto [entry, added] = secondsPerIteration_.emplace(run.run_name.str(), seconds);
        if (!added && median)
            entry->second = seconds;
    }
}

void RatioReporter::PrintRatio(const std::string& workload, const std::string& name, const std::string& numerator,
                               const std::string& denominator) const {
    const auto top = secondsPerIteration_.find(numerator);
    const auto bottom = secondsPerIteration_.find(denominator);
    if (top == secondsPerIteration_.end() || bottom == secondsPerIteration_.end() || bottom->second <= 0)
        return;
    std::printf("ratio %s %s %.2f\n", workload.c_str(), name.c_str(), top->second / bottom->second);
    std::fflush(stdout);
}

}  // namespace quarvel::bench
