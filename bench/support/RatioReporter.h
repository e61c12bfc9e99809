#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace quarvel::bench {

// The console report, plus the processor time per iteration of every benchmark
// that ran, so that ratios between two of them can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints `ratio WORKLOAD NAME VALUE` for the time of `numerator` over
    // that of `denominator`, or nothing when either did not run.
    void PrintRatio(const std::string& workload, const std::string& name, const std::string& numerator,
                    const std::string& denominator) const;

private:
    std::map<std::string, double> secondsPerIteration_;
};

}  // namespace quarvel::bench
