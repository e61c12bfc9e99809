#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>

namespace quarvel::bench {

// Figures that are not times (plan quality, memory), kept by the benchmarks
// that measure them and printed by main after the ratios.
inline std::map<std::string, std::string>& MeasuredValues() {
    static std::map<std::string, std::string> values;
    return values;
}

// The process's resident memory high-water mark, cleared so that the next
// reading tells the peak of what runs in between (Linux only; 0 elsewhere).
inline void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// "VmHWM" (peak) or "VmRSS" (now) in bytes.
inline double ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) * 1024.0;
    return 0;
}

// Times `work` in `run` and returns the most memory it held at once beyond
// what was resident before, with the `picture` bytes it works on counted in.
template <typename Work>
double PeakBytesOf(benchmark::State& run, double picture, Work work) {
    // What earlier benchmarks freed, still resident, must not hide this one's peak.
    malloc_trim(0);
    ResetPeakMemory();
    const double before = ResidentBytes("VmRSS");
    for (auto _ : run)
        work();
    return ResidentBytes("VmHWM") - before + picture;
}

// Records `peak` under `key` against the limit every plan keeps to:
// 4 x the picture + 64 MiB. The largest of a key's runs stands: a repeated
// run starts with what the allocator kept from the run before already
// resident, and would report only what it added.
inline void RecordPeakMemory(const std::string& key, double peak, double picture) {
    static std::map<std::string, double> largest;
    double& held = largest[key];
    if (peak < held)
        return;
    held = peak;
    constexpr double MiB = 1024.0 * 1024.0;
    char text[160];
    std::snprintf(text, sizeof text, "%.1f MiB (limit %.0f MiB: 4 x the picture + 64 MiB)", peak / MiB,
                  (4 * picture + 64 * MiB) / MiB);
    MeasuredValues()[key] = text;
}

}  // namespace quarvel::bench
