#include "tiles/SurvivorSearch.h"

#include "tiles/MergeCandidates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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

namespace {

// A hint that `at` is read soon. Tiles met in the random splits lie anywhere
// in memory; asking for a whole group's at once lets the misses overlap
// instead of waiting for each in turn.
inline void Prefetch(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

// Each tile's nearest found so far by some distance (CellError, or a rough
// one before it), best first, at most `count`.
class NearestLists {
public:
    NearestLists(size_t tiles, size_t count)
        : count_(count), size_(tiles, 0), tiles_(tiles * count), errors_(tiles * count) {}

    // Errors from this one on cannot enter the list of `t`.
    int64_t Worst(int32_t t) const {
        const size_t size = size_[size_t(t)];
        return size < count_ ? Unreachable : errors_[size_t(t) * count_ + size - 1];
    }

    bool Holds(int32_t t, int32_t u) const {
        const int32_t* at = tiles_.data() + size_t(t) * count_;
        return std::find(at, at + size_[size_t(t)], u) != at + size_[size_t(t)];
    }

    void Offer(int32_t t, int32_t u, int64_t error) {
        if (error >= Worst(t))
            return;
        const size_t base = size_t(t) * count_;
        size_t& size = size_[size_t(t)];
        size_t at = size < count_ ? size++ : count_ - 1;
        for (; at > 0 && errors_[base + at - 1] > error; --at) {
            errors_[base + at] = errors_[base + at - 1];
            tiles_[base + at] = tiles_[base + at - 1];
        }
        errors_[base + at] = error;
        tiles_[base + at] = u;
    }

    // Asks the memory for what Worst and Holds read of `t`.
    void Warm(int32_t t) const {
        Prefetch(&size_[size_t(t)]);
        Prefetch(&errors_[size_t(t) * count_ + count_ - 1]);
        Prefetch(&tiles_[size_t(t) * count_]);
    }

    size_t Size(int32_t t) const { return size_[size_t(t)]; }
    int32_t Tile(int32_t t, size_t i) const { return tiles_[size_t(t) * count_ + i]; }
    int64_t Error(int32_t t, size_t i) const { return errors_[size_t(t) * count_ + i]; }

private:
    size_t count_;
    std::vector<size_t> size_;
    std::vector<int32_t> tiles_;
    std::vector<int64_t> errors_;
};

// Splits tiles[from, to) across the summaries at the middle of a random
// direction (from one tile of the group to another) until groups are small,
// and compares every pair within each group.
template <typename Warm, typename Compare>
void SplitAndCompare(const TileSummaries& summaries, std::vector<int32_t>& tiles, size_t from, size_t to,
                     std::mt19937& dice, Warm&& warm, Compare&& compare) {
    constexpr size_t Group = 32;
    std::vector<std::pair<float, int32_t>> along;
    std::vector<std::pair<size_t, size_t>> pending{{from, to}};
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        if (hi - lo <= Group) {
            for (size_t i = lo; i < hi; ++i)
                warm(tiles[i]);
            for (size_t i = lo; i < hi; ++i)
                for (size_t j = i + 1; j < hi; ++j)
                    compare(tiles[i], tiles[j]);
            continue;
        }
        const float* a = summaries.Vector(tiles[lo + dice() % (hi - lo)]);
        const float* b = summaries.Vector(tiles[lo + dice() % (hi - lo)]);
        float direction[TileSummaries::Length];
        bool flat = true;
        for (int32_t k = 0; k < TileSummaries::Length; ++k) {
            direction[k] = a[k] - b[k];
            flat = flat && direction[k] == 0;
        }
        if (flat)
            for (float& d : direction)
                d = float(int32_t(dice() % 2001) - 1000);
        along.clear();
        constexpr size_t Ahead = 8;
        for (size_t i = lo; i < hi; ++i) {
            if (i + Ahead < hi)
                for (int32_t k = 0; k < TileSummaries::Length; k += 16)
                    Prefetch(summaries.Vector(tiles[i + Ahead]) + k);
            const float* v = summaries.Vector(tiles[i]);
            // Eight sums side by side, which the compiler may do at once.
            float sums[8] = {};
            for (int32_t k = 0; k < TileSummaries::Length; k += 8)
                for (int32_t j = 0; j < 8; ++j)
                    sums[j] += v[k + j] * direction[k + j];
            along.push_back({((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7])),
                             tiles[i]});
        }
        const size_t middle = along.size() / 2;
        std::nth_element(along.begin(), along.begin() + std::ptrdiff_t(middle), along.end());
        for (size_t i = lo; i < hi; ++i)
            tiles[i] = along[i - lo].second;
        pending.push_back({lo, lo + middle});
        pending.push_back({lo + middle, hi});
    }
}

}  // namespace

Neighbourhoods FindNearestTiles(const TileCatalog& catalog, const TileSummaries& summaries, size_t count,
                                const ProgressHook& progress) {
    const size_t n = size_t(catalog.TileCount);
    constexpr int32_t Trees = 12;
    // Comparisons expected: the groups of each split, then the neighbours' neighbours.
    ProgressTicker ticker(progress, double(n) * (Trees * 16 + double(count) + double(count * count)),
                          TileComparisonStride(catalog.TileArea));
    double done = 0;
    NearestLists lists(n, count);
    // Each tile's total lightness: a pixel's colour distance is at least its
    // change of lightness, so two totals far apart rule a pair out at once,
    // whatever the weights of the other terms.
    std::vector<float> lightness(n, 0);
    for (size_t t = 0; t < n; ++t) {
        const float* v = summaries.Vector(int32_t(t));
        for (int32_t k = 0; k < TileSummaries::Length; k += 4)
            lightness[t] += v[k];
    }
    const int64_t slack = summaries.Slack();
    const auto compare = [&](int32_t a, int32_t b) {
        ticker.Tick(++done);
        if (a == b)
            return;
        const int64_t bound = std::max(lists.Worst(a), lists.Worst(b));
        if (int64_t(std::fabs(lightness[size_t(a)] - lightness[size_t(b)])) - slack > bound)
            return;
        if (lists.Holds(a, b) || !MayMerge(catalog, a, b))
            return;
        const int64_t error = CellErrorUpTo(catalog, a, b, bound);
        if (error > bound)
            return;
        lists.Offer(a, b, error);
        lists.Offer(b, a, error);
    };
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    const auto warm = [&](int32_t t) {
        Prefetch(catalog.Tile(t));
        Prefetch(&lightness[size_t(t)]);
        if (shape) {
            const uint16_t* contrasts = catalog.Contrasts(t, Orientation::AsIs);
            for (int32_t k = 0; k < 2 * catalog.TileArea; k += 32)
                Prefetch(contrasts + k);
            Prefetch(&catalog.Detail[size_t(t)]);
        }
        lists.Warm(t);
    };
    std::vector<int32_t> tiles(n);
    for (size_t t = 0; t < n; ++t)
        tiles[t] = int32_t(t);
    // Near-duplicates a few pixels apart have a band of rows in common:
    // tiles equal in one of the four bands are compared, where such groups
    // are small (on textured ground they are not, and the splits below serve).
    {
        const size_t area = size_t(catalog.TileArea);
        const size_t band = area / 4;
        std::vector<std::pair<uint64_t, int32_t>> keys(n);
        for (size_t part = 0; part < 4 && band > 0; ++part) {
            for (size_t t = 0; t < n; ++t) {
                const uint8_t* p = catalog.Tile(int32_t(t)) + part * band;
                uint64_t h = 1469598103934665603ull;
                for (size_t i = 0; i < band; ++i)
                    h = (h ^ p[i]) * 1099511628211ull;
                keys[t] = {h, int32_t(t)};
            }
            std::sort(keys.begin(), keys.end());
            for (size_t start = 0; start < n;) {
                size_t end = start + 1;
                while (end < n && keys[end].first == keys[start].first)
                    ++end;
                if (end - start <= 48)
                    for (size_t i = start; i < end; ++i)
                        for (size_t j = i + 1; j < end; ++j)
                            compare(keys[i].second, keys[j].second);
                start = end;
            }
        }
    }
    // Within the splits' groups pairs are first ranked by the distance of
    // their summary vectors, a third of the price of reading the pixels; only
    // each tile's nearest by it are then compared by CellError. The two
    // orders agree closely enough near the top that the lists come out
    // nearly the same, and most pairs of a group are far by either. Not with
    // flips: the vectors hold the drawn orientation only, and a pair near
    // once mirrored is far by them.
    NearestLists rough(n, count);
    const auto roughly = [&](int32_t a, int32_t b) {
        ticker.Tick(++done);
        if (a == b)
            return;
        const float* x = summaries.Vector(a);
        const float* y = summaries.Vector(b);
        float sums[8] = {};
        for (int32_t k = 0; k < TileSummaries::Length; k += 8)
            for (int32_t j = 0; j < 8; ++j)
                sums[j] += std::fabs(x[k + j] - y[k + j]);
        const int64_t distance =
            int64_t(((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7])));
        if ((distance >= rough.Worst(a) && distance >= rough.Worst(b)) || rough.Holds(a, b))
            return;
        rough.Offer(a, b, distance);
        rough.Offer(b, a, distance);
    };
    const auto warmRough = [&](int32_t t) {
        for (int32_t k = 0; k < TileSummaries::Length; k += 16)
            Prefetch(summaries.Vector(t) + k);
        rough.Warm(t);
    };
    for (int32_t tree = 0; tree < Trees; ++tree) {
        std::mt19937 dice(uint32_t(0x5eed + tree));
        if (catalog.Flips)
            SplitAndCompare(summaries, tiles, 0, n, dice, warm, compare);
        else
            SplitAndCompare(summaries, tiles, 0, n, dice, warmRough, roughly);
    }
    for (size_t t = 0; t < n; ++t) {
        for (size_t i = 0; i < rough.Size(int32_t(t)); ++i)
            warm(rough.Tile(int32_t(t), i));
        for (size_t i = 0; i < rough.Size(int32_t(t)); ++i)
            compare(int32_t(t), rough.Tile(int32_t(t), i));
    }
    // The neighbours of a tile's neighbours are likely its neighbours too.
    // The nearest few of each list are enough to reach the rest.
    constexpr size_t Few = 6;
    std::vector<int32_t> near;
    for (size_t t = 0; t < n; ++t) {
        near.clear();
        for (size_t i = 0; i < lists.Size(int32_t(t)) && i < Few; ++i)
            near.push_back(lists.Tile(int32_t(t), i));
        for (int32_t u : near)
            for (size_t i = 0; i < lists.Size(u) && i < Few; ++i)
                compare(int32_t(t), lists.Tile(u, i));
    }

    // Both ways: a tile credited with moving to another when the swaps try
    // it must also find that other among its own neighbours. Until priced
    // below, Error holds the pair's cell error.
    Neighbourhoods result(n);
    for (size_t t = 0; t < n; ++t)
        for (size_t i = 0; i < lists.Size(int32_t(t)); ++i) {
            const int32_t u = lists.Tile(int32_t(t), i);
            result[t].push_back({u, lists.Error(int32_t(t), i), 0});
            if (!lists.Holds(u, int32_t(t)))
                result[size_t(u)].push_back({int32_t(t), lists.Error(int32_t(t), i), 0});
        }
    const auto nearer = [](const Neighbour& x, const Neighbour& y) {
        return x.Error != y.Error ? x.Error < y.Error : x.Tile < y.Tile;
    };
    const auto byTile = [](const Neighbour& x, const Neighbour& y) { return x.Tile < y.Tile; };
    // A plain ground tile can be the nearest of thousands: each list keeps
    // its nearest twice `count`, and then only the pairs both lists kept.
    const size_t most = 2 * count;
    for (std::vector<Neighbour>& list : result) {
        std::sort(list.begin(), list.end(), nearer);
        if (list.size() > most)
            list.resize(most);
        std::sort(list.begin(), list.end(), byTile);
    }
    const auto find = [&](size_t t, int32_t u) {
        const std::vector<Neighbour>& list = result[t];
        const auto at = std::lower_bound(list.begin(), list.end(), Neighbour{u, 0, 0}, byTile);
        return at != list.end() && at->Tile == u ? &*at : nullptr;
    };
    for (size_t t = 0; t < n; ++t) {
        std::vector<Neighbour>& list = result[t];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Neighbour& neighbour) {
                                      return find(size_t(neighbour.Tile), int32_t(t)) == nullptr;
                                  }),
                   list.end());
    }
    // Each way of each pair priced once. The lists hold exact cell errors;
    // with flips the orientation that prices a merge best depends on the
    // seams as well.
    for (size_t t = 0; t < n; ++t)
        for (Neighbour& neighbour : result[t]) {
            ticker.Tick(done);
            neighbour.Back = catalog.Flips ? MergeDamage(catalog, int32_t(t), neighbour.Tile)
                                           : catalog.Uses[t] * neighbour.Error +
                                                 SeamDamage(catalog, int32_t(t), neighbour.Tile);
        }
    for (size_t t = 0; t < n; ++t)
        for (Neighbour& neighbour : result[t])
            neighbour.Error = neighbour.Back;
    for (size_t t = 0; t < n; ++t)
        for (Neighbour& neighbour : result[t])
            neighbour.Back = find(size_t(neighbour.Tile), int32_t(t))->Error;
    for (std::vector<Neighbour>& list : result) {
        std::sort(list.begin(), list.end(), nearer);
        list.shrink_to_fit();
    }
    return result;
}

int64_t DamageUpTo(const TileCatalog& catalog, const Pivots& pivots, int32_t t, int32_t s, int64_t bound) {
    const int64_t uses = catalog.Uses[size_t(t)];
    if (uses <= 0 || pivots.LowerBound(t, s, bound / uses) * uses > bound)
        return bound + 1;
    return MergeDamageUpTo(catalog, t, s, bound);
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
