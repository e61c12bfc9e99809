#include "support/BenchWorkloads.h"

#include "imaging/BmpReader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::bench {
namespace {

// The floor of loading: the file's bytes read into fresh memory, as any
// program that reads the whole file first would (and the old reader did).
void Read(benchmark::State& run, const Workload& workload) {
    std::string why;
    if (&workload == &HugeWorkload() && !HasRoomForHugeWorkload(why)) {
        run.SkipWithError(why.c_str());
        return;
    }
    const std::string& path = WorkloadFile(workload);
    for (auto _ : run) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        ::fstat(fd, &info);
        const size_t size = size_t(info.st_size);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, bytes.get() + done, size - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes.get());
        benchmark::ClobberMemory();
        if (done != size)
            run.SkipWithError("the workload file could not be read");
    }
}

// Loading the map as the editor and the tool do it.
void Load(benchmark::State& run, const Workload& workload) {
    std::string why;
    if (&workload == &HugeWorkload() && !HasRoomForHugeWorkload(why)) {
        run.SkipWithError(why.c_str());
        return;
    }
    const std::string& path = WorkloadFile(workload);
    for (auto _ : run) {
        TIndexedImage map = ReadBmpFile(path);
        benchmark::DoNotOptimize(map.Pixels());
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(Read, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, large, LargeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, huge, HugeWorkload())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, huge, HugeWorkload())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
