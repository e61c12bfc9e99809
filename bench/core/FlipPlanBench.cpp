// A plan that counts flipped tiles as one, on the near workload down to the
// same 4096 tiles as Plan/near: what asking for flips costs over a plain
// plan. Timed as the program plans: the search over the flip classes, then
// the steps named in the state's tiles with their orientations.

#include "support/BenchWorkloads.h"
#include "support/MeasuredValues.h"

#include "tiles/FlipPlans.h"
#include "tiles/MergePlan.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileCatalog.h"

#include <benchmark/benchmark.h>


namespace quarvel::bench {
namespace {

// The near map cut at 8 pixels and ordered by use, its tiles in classes of
// flips, made once before the first measure.
const TileCatalog& NearFlipCatalog() {
    static const TileCatalog catalog = [] {
        const TIndexedImage& map = WorkloadMap(NearWorkload());
        EditingState state;
        SetStartDefaults(state);
        state.TileSize = 8;
        SliceMap(state, map);
        SortTilesByUse(state);
        CatalogOptions options;
        options.Flips = true;
        return MakeTileCatalog(state, map.Palette(), options);
    }();
    return catalog;
}

void FlipPlan(benchmark::State& run) {
    const TileCatalog& catalog = NearFlipCatalog();
    const TIndexedImage& map = WorkloadMap(NearWorkload());
    const double picture = double(map.Width()) * double(map.Height());
    MergePlan plan;
    const double peak =
        PeakBytesOf(run, picture, [&] { plan = PlanInStateTiles(catalog, PlanMerges(catalog, 4096)); });
    run.counters["classes"] = catalog.TileCount;
    run.counters["damage"] = double(plan.TotalDamage);
    RecordPeakMemory("memory near flip-plan", peak, picture);
}

BENCHMARK(FlipPlan)->Name("FlipPlan/near")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarvel::bench
