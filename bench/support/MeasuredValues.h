#pragma once

#include <cstdio>
#include <fstream>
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

}  // namespace quarvel::bench
