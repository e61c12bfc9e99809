#include "support/BenchWorkloads.h"
#include "support/MeasuredValues.h"

#include "imaging/BmpReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

namespace quarvel::bench {
namespace {

constexpr int32_t Side = 4096;
constexpr int ColorCount = 3000;
constexpr double MiB = 1024.0 * 1024.0;

void PutLittle(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A 4096 x 4096 24-bit bitmap of 8 x 8 tiles (20,000 different ones placed
// at random) shaded from 3,000 colours: true-colour tile art of the size of
// the large workload, written once per run.
const std::string& TrueColorFile() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "quarvel-bench-truecolor.bmp").string();
        const uint32_t rowBytes = Side * 3;
        std::vector<uint8_t> header;
        header.push_back('B');
        header.push_back('M');
        PutLittle(header, 54 + rowBytes * Side, 4);
        PutLittle(header, 0, 4);
        PutLittle(header, 54, 4);
        PutLittle(header, 40, 4);
        PutLittle(header, Side, 4);
        PutLittle(header, Side, 4);
        PutLittle(header, 1, 2);
        PutLittle(header, 24, 2);
        for (int i = 0; i < 6; ++i)
            PutLittle(header, 0, 4);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        std::vector<uint8_t> row(rowBytes);
        for (int32_t stored = 0; stored < Side; ++stored) {
            const int32_t y = Side - 1 - stored;
            for (int32_t x = 0; x < Side; ++x) {
                const uint32_t cell = uint32_t(y / 8) * (Side / 8) + uint32_t(x / 8);
                const uint32_t tile = (cell * 2654435761u >> 12) % 20000;
                const uint32_t n = (tile * 37 + uint32_t(y % 8) * 5 + uint32_t(x % 8) * 3) % ColorCount;
                row[size_t(x) * 3 + 0] = uint8_t(60 + (n / 13) % 150);  // blue
                row[size_t(x) * 3 + 1] = uint8_t(30 + n * 200 / ColorCount);
                row[size_t(x) * 3 + 2] = uint8_t(40 + n * 7 % 180);
            }
            out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
        }
        return file;
    }();
    return path;
}

// Loading the true-colour picture as the editor does: quantised to 252
// colours. The peak memory of one load is recorded beside the time.
void TrueColorLoad(benchmark::State& run) {
    const std::string& path = TrueColorFile();
    const double pixels = double(Side) * Side;
    // What earlier benchmarks freed must not hide this one's peak.
    malloc_trim(0);
    ResetPeakMemory();
    const double before = ResidentBytes("VmRSS");
    uint32_t source = 0;
    for (auto _ : run) {
        TIndexedImage map = ReadBmpFile(path);
        source = map.Origin.SourceColors;
        benchmark::DoNotOptimize(map.Pixels());
        benchmark::ClobberMemory();
    }
    const double peak = ResidentBytes("VmHWM") - before;
    run.counters["colors"] = double(source);
    char text[160];
    std::snprintf(text, sizeof text, "%.1f MiB (limit %.0f MiB: 5 bytes a pixel + 32 MiB)", peak / MiB,
                  (5 * pixels + 32 * MiB) / MiB);
    MeasuredValues()["memory truecolor load"] = text;
}

BENCHMARK(TrueColorLoad)->Name("Load/truecolor")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
