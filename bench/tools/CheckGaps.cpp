// Measures how long long work goes without asking its progress hook (the
// time a stop may wait) on the benchmark workloads, in the processor time of
// the working thread, so that other programs on a busy machine do not count:
//   quarvel_check_gaps [NAME-FILTER]
// prints one line per run: the longest stretch, the calls and the whole time.

#include "support/BenchWorkloads.h"

#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileReports.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

using namespace quarvel;
// CLOCK_THREAD_CPUTIME_ID counts the calling thread alone, so time spent asleep, or by a helper
// thread, does not show up in a difference of two readings.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Cut {
    EditingState State;
    TileCatalog Catalog;
};

// The defaults go in first so that the tile size set after them stands. Slicing and sorting then
// work on the state in place, and the catalog is made last, from the tiles in their final order.
Cut CutOf(const TIndexedImage& map, int32_t tileSize) {
    Cut cut;
    SetStartDefaults(cut.State);
    cut.State.TileSize = tileSize;
    SliceMap(cut.State, map);
    SortTilesByUse(cut.State);
    cut.Catalog = MakeTileCatalog(cut.State, map.Palette());
    return cut;
}

// Runs `work` when `filter` occurs anywhere in `name`; an empty filter matches all names. The hook
// reads the clock at each call, and the stretches between readings give the longest gap.
void Measure(const std::string& name, const std::string& filter, const std::function<void(const ProgressHook&)>& work) {
    if (name.find(filter) == std::string::npos)
        return;
    const double start = ThreadMilliseconds();
    double last = start;
    double longest = 0;
    long calls = 0;
    // `before` and `after` are the fractions reported at the two ends of the longest stretch that
    // ended in a call; `before` stays 0 when that was the first one.
    double previous = 0, before = 0, after = 0;
    work([&](double fraction) {
        const double now = ThreadMilliseconds();
        // This test needs the old `longest` and `previous`, so it comes before both are updated.
        // With calls at 10, 50 and 55 ms the gaps are 10, 40 and 5, and the fractions kept are
        // those of the calls at 10 and 50.
        if (now - last > longest) {
            before = previous;
            after = fraction;
        }
        previous = fraction;
        longest = std::max(longest, now - last);
        last = now;
        ++calls;
        return true;
    });
    const double end = ThreadMilliseconds();
    // The stretch from the last call to the end counts too; work that makes no call at all has its
    // whole time as the gap.
    longest = std::max(longest, end - last);
    std::printf("gap %s %.1f ms over %ld calls, %.0f ms in all (longest from %.3f to %.3f)\n", name.c_str(), longest,
                calls, end - start, before, after);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quarvel::bench;
    const std::string filter = argc > 1 ? argv[1] : "";
    // Maps and cuts are made outside Measure, so their cost is not in the figures, but they are
    // made even when the filter skips the runs that use them.
    const TIndexedImage& wideMap = WorkloadMap(WideWorkload());
    const Cut wide = CutOf(wideMap, 8);
    // 64 is the number of pixels in an 8 x 8 tile, so no pair of tiles can differ in more.
    Measure("wide-suggest-64", filter, [&](const ProgressHook& hook) { FindBestMergeCandidates(wide.Catalog, 64, 100, hook); });
    Measure("wide-suggest-64-window", filter,
            [&](const ProgressHook& hook) { FindBestMergeCandidates(wide.Catalog, 64, 100000, hook); });
    Measure("wide-plan-1000", filter, [&](const ProgressHook& hook) { PlanMerges(wide.Catalog, 1000, 0, hook); });
    Measure("wide-report", filter, [&](const ProgressHook& hook) { ReportOnMap(wide.State, wideMap, hook); });
    const TIndexedImage& nearMap = WorkloadMap(NearWorkload());
    const Cut near = CutOf(nearMap, 8);
    Measure("near-suggest-8", filter, [&](const ProgressHook& hook) { FindBestMergeCandidates(near.Catalog, 8, 100000, hook); });
    Measure("near-suggest-32", filter, [&](const ProgressHook& hook) { FindBestMergeCandidates(near.Catalog, 32, 100000, hook); });
    Measure("near-plan-4096", filter, [&](const ProgressHook& hook) { PlanMerges(near.Catalog, 4096, 0, hook); });
    Measure("near-plan-4096-limit-8", filter, [&](const ProgressHook& hook) { PlanMerges(near.Catalog, 4096, 8, hook); });
    Measure("near-plan-64", filter, [&](const ProgressHook& hook) { PlanMerges(near.Catalog, 64, 0, hook); });
    Measure("near-report", filter, [&](const ProgressHook& hook) { ReportOnMap(near.State, nearMap, hook); });
    const TIndexedImage& maxMap = WorkloadMap(MaxWorkload());
    const Cut max = CutOf(maxMap, 16);
    Measure("max-suggest-32", filter, [&](const ProgressHook& hook) { FindBestMergeCandidates(max.Catalog, 32, 100000, hook); });
    Measure("max-plan-1024", filter, [&](const ProgressHook& hook) { PlanMerges(max.Catalog, 1024, 0, hook); });
    Measure("max-report", filter, [&](const ProgressHook& hook) { ReportOnMap(max.State, maxMap, hook); });
    return 0;
}
