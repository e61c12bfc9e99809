#include "tiles/SurvivorSearch.h"

#include "tiles/MergeCandidates.h"

#include <algorithm>
#include <limits>
#include <utility>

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
            const int64_t e = std::min<int64_t>(CellError(catalog, t, pivot), std::numeric_limits<int32_t>::max());
            distances_[size_t(t) * size_t(count_) + size_t(p)] = int32_t(e);
            nearest[size_t(t)] = std::min(nearest[size_t(t)], e);
            if (nearest[size_t(t)] > nearest[size_t(farthest)])
                farthest = t;
        }
        pivot = farthest;
    }
}

Neighbourhoods FindNeighbourhoods(const TileCatalog& catalog, int32_t radius, size_t most,
                                  const ProgressHook& progress) {
    Neighbourhoods lists(size_t(catalog.TileCount));
    const auto nearest = [](const Neighbour& x, const Neighbour& y) {
        return x.Error != y.Error ? x.Error < y.Error : x.Tile < y.Tile;
    };
    // A list may grow to twice `most` before it is cut back to the nearest
    // `most`, so memory stays linear in the tiles on maps where nearly every
    // pair lies within the radius.
    const auto add = [&](int32_t owner, const Neighbour& neighbour) {
        std::vector<Neighbour>& list = lists[size_t(owner)];
        list.push_back(neighbour);
        if (most > 0 && list.size() >= 2 * most) {
            std::nth_element(list.begin(), list.begin() + std::ptrdiff_t(most), list.end(), nearest);
            list.resize(most);
        }
    };
    VisitNearPairs(catalog, radius, progress, [&](const TilePair& pair) {
        if (!MayMerge(catalog, pair.A, pair.B))
            return;
        const int64_t toB = MergeDamage(catalog, pair.A, pair.B);
        const int64_t toA = MergeDamage(catalog, pair.B, pair.A);
        add(pair.A, {pair.B, toB, toA});
        add(pair.B, {pair.A, toA, toB});
    });
    for (std::vector<Neighbour>& list : lists) {
        if (most > 0 && list.size() > most) {
            std::nth_element(list.begin(), list.begin() + std::ptrdiff_t(most), list.end(), nearest);
            list.resize(most);
        }
        list.shrink_to_fit();
    }
    return lists;
}

int64_t DamageUpTo(const TileCatalog& catalog, const Pivots& pivots, int32_t t, int32_t s, int64_t bound) {
    const int64_t uses = catalog.Uses[size_t(t)];
    if (uses <= 0 || pivots.LowerBound(t, s, bound / uses) * uses > bound)
        return bound + 1;
    if (!MayMerge(catalog, t, s))
        return Unreachable;
    const int64_t cell = CellErrorUpTo(catalog, t, s, bound / uses);
    if (cell * uses > bound)
        return cell * uses;
    return cell * uses + SeamDamage(catalog, t, s);
}

void SurvivorSearch::Reset(const std::vector<int32_t>& survivors) {
    std::fill(alive_.begin(), alive_.end(), false);
    for (int32_t s : survivors)
        alive_[size_t(s)] = true;
    Rebuild();
}

void SurvivorSearch::Remove(int32_t s) {
    alive_[size_t(s)] = false;
    if (++dead_ > sorted_.size() / 2 && sorted_.size() > 64)
        Rebuild();
}

void SurvivorSearch::Insert(int32_t s) {
    alive_[size_t(s)] = true;
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), s, [&](int32_t x, int32_t y) {
        return std::make_pair(pivots_.First(x), x) < std::make_pair(pivots_.First(y), y);
    });
    if (at != sorted_.end() && *at == s) {
        --dead_;
        return;
    }
    sorted_.insert(at, s);
}

void SurvivorSearch::NearestNeighbours(int32_t tile, int32_t exclude, BestHits& hits) const {
    if (tile != exclude && alive_[size_t(tile)])
        hits.Offer({tile, 0});
    for (const Neighbour& n : neighbours_[size_t(tile)])
        if (n.Tile != exclude && alive_[size_t(n.Tile)])
            hits.Offer({n.Tile, n.Error});
}

void SurvivorSearch::Nearest(int32_t tile, int32_t exclude, BestHits& hits, int64_t cap) const {
    NearestNeighbours(tile, exclude, hits);
    if (limited_)
        return;
    const int64_t uses = catalog_.Uses[size_t(tile)];
    const auto consider = [&](int32_t s) {
        if (s == exclude || s == tile || !alive_[size_t(s)])
            return;
        const int64_t bound = std::min(hits.Bound(), cap);
        const int64_t error = DamageUpTo(catalog_, pivots_, tile, s, bound);
        if (error <= bound)
            hits.Offer({s, error});
    };
    const int32_t key = pivots_.First(tile);
    size_t up = size_t(std::lower_bound(sorted_.begin(), sorted_.end(), key,
                                        [&](int32_t x, int32_t k) { return pivots_.First(x) < k; }) -
                       sorted_.begin());
    size_t down = up;
    const int64_t slack = Pivots::Slack(catalog_);
    for (;;) {
        const int64_t bound = std::min(hits.Bound(), cap);
        const bool upOpen =
            up < sorted_.size() && (int64_t(pivots_.First(sorted_[up])) - key - slack) * uses <= bound;
        const bool downOpen =
            down > 0 && (int64_t(key) - pivots_.First(sorted_[down - 1]) - slack) * uses <= bound;
        if (!upOpen && !downOpen)
            return;
        const bool goUp =
            upOpen && (!downOpen || pivots_.First(sorted_[up]) - key <= key - pivots_.First(sorted_[down - 1]));
        consider(goUp ? sorted_[up++] : sorted_[--down]);
    }
}

void SurvivorSearch::Rebuild() {
    sorted_.clear();
    for (int32_t t = 0; t < catalog_.TileCount; ++t)
        if (alive_[size_t(t)])
            sorted_.push_back(t);
    std::sort(sorted_.begin(), sorted_.end(), [&](int32_t x, int32_t y) {
        return std::make_pair(pivots_.First(x), x) < std::make_pair(pivots_.First(y), y);
    });
    dead_ = 0;
}

}  // namespace quarvel::planning
