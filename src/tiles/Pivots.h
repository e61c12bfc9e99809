#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"
#include "tiles/TileSummaries.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Lower bounds on the error between two tiles that read neither tile: what
// lets the planner's searches pass over most pairs.
namespace quarvel::planning {

// Stands for "no survivor reachable" (also a merge the rules forbid): far
// above any real damage, yet small enough that sums of a few of them stay in range.
constexpr int64_t Unreachable = ForbiddenDamage;

// How many reference tiles bound the errors from below.
constexpr int32_t PivotCount = 8;

// Errors to a few reference tiles spread over the map. Sums of per-position
// distances obey the triangle inequality up to the rounding of each
// position, so |e(t, p) - e(s, p)| - area is a lower bound on e(t, s): pairs
// whose bound already exceeds the best error found are never compared. The
// tiles' summaries give a second, dearer but tighter, bound for the pairs the
// pivots let through.
class Pivots {
public:
    // Costs a few passes over the tiles; throws MergeCancelledError when `progress` says stop.
    explicit Pivots(const TileCatalog& catalog, const ProgressHook& progress = {});

    int32_t First(int32_t t) const { return count_ > 0 ? distances_[size_t(t) * size_t(count_)] : 0; }

    // The errors of `t` to each of the Count() pivots.
    int32_t Count() const { return count_; }
    const int32_t* Errors(int32_t t) const { return distances_.data() + size_t(t) * size_t(count_); }

    const TileSummaries& Summaries() const { return summaries_; }

    // How far the measure may fall short of the triangle inequality: the
    // rounding of each pixel's distance, and a margin.
    static int64_t Slack(const TileCatalog& catalog) { return catalog.TileArea + 2; }

    // A lower bound on CellError(t, s) that is above `bound` whenever the
    // pivots or the tiles' summaries can tell.
    int64_t LowerBound(int32_t t, int32_t s, int64_t bound) const {
        const int64_t first = LowerBound(t, s);
        return first > bound ? first : std::max(first, summaries_.LowerBound(t, s, bound));
    }

    // A lower bound on CellError(t, s) from the pivots alone.
    int64_t LowerBound(int32_t t, int32_t s) const {
        const int32_t* a = distances_.data() + size_t(t) * size_t(count_);
        const int32_t* b = distances_.data() + size_t(s) * size_t(count_);
        int32_t most = 0;
        for (int32_t p = 0; p < count_; ++p)
            most = std::max(most, a[p] > b[p] ? a[p] - b[p] : b[p] - a[p]);
        return int64_t(most) - Slack(catalog_);
    }

private:
    const TileCatalog& catalog_;
    TileSummaries summaries_;
    int32_t count_ = 0;
    std::vector<int32_t> distances_;
};

}  // namespace quarvel::planning
