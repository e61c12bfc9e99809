/*
 * Fills a table of the tiles' errors to a few pivots, one row per tile. Tile 0 is the first pivot;
 * each pass over the tiles also finds the next one, the tile whose nearest pivot so far is
 * farthest away.
 */
#include "tiles/Pivots.h"

#include <algorithm>
#include <limits>

namespace quarvel::planning {

Pivots::Pivots(const TileCatalog& catalog, const ProgressHook& progress) : catalog_(catalog), summaries_(catalog) {
    ProgressTicker ticker(progress, 1.0, TileComparisonStride(catalog.TileArea));
    const int32_t n = catalog.TileCount;
    count_ = std::min(PivotCount, n);
    distances_.assign(size_t(n) * size_t(count_), 0);
    std::vector<int64_t> nearest(size_t(n), std::numeric_limits<int64_t>::max());
    int32_t pivot = 0;
    // Each next pivot is the tile farthest from those chosen so far.
    for (int32_t p = 0; p < count_; ++p) {
        int32_t farthest = 0;
        for (int32_t t = 0; t < n; ++t) {
            ticker.Tick(0);
            // Capped to fit the 32-bit table. Capping two errors can only shrink their difference,
            // so the lower bounds drawn from them still hold.
            const int64_t e = std::min<int64_t>(CellError(catalog, t, pivot), std::numeric_limits<int32_t>::max());
            distances_[size_t(t) * size_t(count_) + size_t(p)] = int32_t(e);
            nearest[size_t(t)] = std::min(nearest[size_t(t)], e);
            if (nearest[size_t(t)] > nearest[size_t(farthest)])
                farthest = t;
        }
        pivot = farthest;
    }
}

}  // namespace quarvel::planning
