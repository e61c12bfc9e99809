#include "tiles/NeighbourLists.h"

#include "tiles/MergeCandidates.h"
#include "tiles/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarvel::planning {

NeighbourLists::NeighbourLists(const TileCatalog& catalog, std::vector<NeighbourPair> pairs,
                               std::vector<PairPrices> prices)
    : catalog_(catalog), start_(size_t(catalog.TileCount) + 1, 0), entries_(2 * pairs.size()) {
    const size_t n = size_t(catalog.TileCount);
    for (const NeighbourPair& pair : pairs) {
        ++start_[size_t(pair.A) + 1];
        ++start_[size_t(pair.B) + 1];
    }
    for (size_t t = 0; t < n; ++t)
        start_[t + 1] += start_[t];
    // In the order of the pairs first, each entry's Mirror naming its way of
    // its pair (2 i from A, 2 i + 1 from B) until the lists are sorted.
    std::vector<size_t> fill(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const NeighbourPair& pair = pairs[i];
        Entry& fromA = entries_[fill[size_t(pair.A)]++];
        Entry& fromB = entries_[fill[size_t(pair.B)]++];
        fromA = {pair.B, uint32_t(2 * i), catalog.Uses[size_t(pair.A)] * pair.Cell, -1};
        fromB = {pair.A, uint32_t(2 * i + 1), catalog.Uses[size_t(pair.B)] * pair.Cell, -1};
        if (!prices.empty()) {
            fromA.Low = fromA.Price = prices[i].AToB;
            fromB.Low = fromB.Price = prices[i].BToA;
        }
    }
    pairs = {};
    prices = {};
    for (size_t t = 0; t < n; ++t)
        std::sort(entries_.begin() + std::ptrdiff_t(start_[t]), entries_.begin() + std::ptrdiff_t(start_[t + 1]),
                  [](const Entry& x, const Entry& y) { return x.Low != y.Low ? x.Low < y.Low : x.Tile < y.Tile; });
    std::vector<uint32_t> at(entries_.size());
    for (size_t e = 0; e < entries_.size(); ++e)
        at[entries_[e].Mirror] = uint32_t(e);
    for (Entry& entry : entries_)
        entry.Mirror = at[entry.Mirror ^ 1];
}

int64_t NeighbourLists::Price(int32_t owner, size_t e) const {
    const Entry& entry = entries_[e];
    if (entry.Price < 0) {
        // Without flips Low is the cells times the exact cell error.
        entry.Price = catalog_.Flips ? MergeDamage(catalog_, owner, entry.Tile)
                                     : entry.Low + SeamDamage(catalog_, owner, entry.Tile);
    }
    return entry.Price;
}

NeighbourLists FindNeighbourhoods(const TileCatalog& catalog, int32_t radius, const ProgressHook& progress) {
    std::vector<NeighbourPair> pairs;
    std::vector<PairPrices> prices;
    VisitNearPairs(catalog, radius, progress, [&](const TilePair& pair) {
        if (!MayMerge(catalog, pair.A, pair.B))
            return;
        pairs.push_back({pair.A, pair.B, 0});
        prices.push_back({MergeDamage(catalog, pair.A, pair.B), MergeDamage(catalog, pair.B, pair.A)});
    });
    return NeighbourLists(catalog, std::move(pairs), std::move(prices));
}

void NeighbourLists::Warm(int32_t t) const {
    const Entry* entries = entries_.data() + start_[size_t(t)];
    Prefetch(entries);
    Prefetch(entries + 2);
    Prefetch(catalog_.Tile(t));
    // A price reads the seam block at each border pixel where the two tiles
    // differ, anywhere in it, and on a richly coloured map a block is about
    // a kilobyte (every border pixel meets several neighbour colours): up to
    // 2 KB of it is asked for, where its first lines alone left most of a
    // price's reads waiting on the memory.
    if (catalog_.Seams != nullptr) {
        const uint32_t* block = catalog_.SeamBlock(t);
        const uint32_t* end = catalog_.SeamBlockEnd(t);
        for (int32_t k = 0; k < 32 && block + 16 * k < end; ++k)
            Prefetch(block + 16 * k);
    }
}

namespace {

// Whether tiles[0, size) holds `u`: four at a time with SSE2, as the lists
// below are asked this for most pairs they meet, and mostly do not.
bool Contains(const int32_t* tiles, size_t size, int32_t u) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(u);
    __m128i found = _mm_setzero_si128();
    for (; i + 4 <= size; i += 4)
        found = _mm_or_si128(found, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tiles + i)), wanted));
    if (_mm_movemask_epi8(found) != 0)
        return true;
#endif
    for (; i < size; ++i)
        if (tiles[i] == u)
            return true;
    return false;
}

// What the two kinds of lists below share: for each tile at most `count`
// other tiles, and its worst kept beside the lists, as most offers cannot
// enter and then read nothing else (these few bytes a tile stay in the
// cache).
class TileLists {
public:
    TileLists(size_t tiles, size_t count)
        : count_(count), size_(tiles, 0), worst_(tiles, Unreachable), tiles_(tiles * count, Empty) {}

    // Errors from this one on cannot enter the list of `t`.
    int64_t Worst(int32_t t) const { return worst_[size_t(t)]; }

    // Reads the whole room of the list, the slots not filled yet holding
    // Empty: the same number of steps for every list, where one that stops
    // at each list's own length would miss its end about once a call.
    bool Holds(int32_t t, int32_t u) const { return Contains(tiles_.data() + size_t(t) * count_, count_, u); }

    size_t Size(int32_t t) const { return size_[size_t(t)]; }
    int32_t Tile(int32_t t, size_t i) const { return tiles_[size_t(t) * count_ + i]; }

protected:
    static constexpr int32_t Empty = -1;  // no tile: a slot of a list not filled yet

    // Asks the memory for what Worst, Holds and an offer read of `t` here.
    void WarmTiles(int32_t t) const {
        const size_t base = size_t(t) * count_;
        Prefetch(&size_[size_t(t)]);
        Prefetch(&worst_[size_t(t)]);
        Prefetch(&tiles_[base]);
        Prefetch(&tiles_[base + count_ - 1]);
    }

    size_t count_;
    std::vector<size_t> size_;
    std::vector<int64_t> worst_;
    std::vector<int32_t> tiles_;
};

// Each tile's nearest found so far by CellError, best first.
class NearestLists : public TileLists {
public:
    NearestLists(size_t tiles, size_t count) : TileLists(tiles, count), errors_(tiles * count) {}

    void Offer(int32_t t, int32_t u, int64_t error) {
        if (error >= Worst(t))
            return;
        const size_t base = size_t(t) * count_;
        size_t& size = size_[size_t(t)];
        const int32_t held = int32_t(std::min<int64_t>(error, std::numeric_limits<int32_t>::max()));
        size_t at = size < count_ ? size++ : count_ - 1;
        for (; at > 0 && errors_[base + at - 1] > held; --at) {
            errors_[base + at] = errors_[base + at - 1];
            tiles_[base + at] = tiles_[base + at - 1];
        }
        errors_[base + at] = held;
        tiles_[base + at] = u;
        if (size == count_)
            worst_[size_t(t)] = errors_[base + count_ - 1];
    }

    // Asks the memory for what Worst, Holds and Offer read of `t`.
    void Warm(int32_t t) const {
        WarmTiles(t);
        Prefetch(&errors_[size_t(t) * count_]);
        Prefetch(&errors_[size_t(t) * count_ + count_ - 1]);
    }

    int64_t Error(int32_t t, size_t i) const { return errors_[size_t(t) * count_ + i]; }

    // Every pair the lists hold, once (from its lower tile where both lists
    // hold it), counted first so that the pairs take no more room than they need.
    std::vector<NeighbourPair> Pairs() const {
        const auto once = [&](size_t t, size_t i) {
            const int32_t u = Tile(int32_t(t), i);
            return u > int32_t(t) || !Holds(u, int32_t(t));
        };
        size_t pairs = 0;
        for (size_t t = 0; t < size_.size(); ++t)
            for (size_t i = 0; i < Size(int32_t(t)); ++i)
                pairs += once(t, i) ? 1 : 0;
        std::vector<NeighbourPair> found;
        found.reserve(pairs);
        for (size_t t = 0; t < size_.size(); ++t)
            for (size_t i = 0; i < Size(int32_t(t)); ++i)
                if (once(t, i))
                    found.push_back({int32_t(t), Tile(int32_t(t), i), Error(int32_t(t), i)});
        return found;
    }

private:
    // Cell errors stay far below 2^31 (some millions at most on 16-pixel
    // tiles): 32 bits halve what a list reads.
    std::vector<int32_t> errors_;
};

// Each tile's nearest by the summaries' distance, offered by the million
// as the splits meet pairs: a heap a tile with its worst on top, so that a
// pair entering costs a few steps down the heap instead of a shift through
// a sorted list. Each entry carries the order it was offered in, and of two
// at one distance the later is the worse: a list keeps the same tiles as a
// NearestLists offered the same. Sort() then puts each list best first.
class RoughLists : public TileLists {
public:
    RoughLists(size_t tiles, size_t count) : TileLists(tiles, count), keys_(tiles * count) {}

    void Offer(int32_t t, int32_t u, int64_t distance) {
        if (distance >= Worst(t))
            return;
        const size_t base = size_t(t) * count_;
        uint64_t* keys = keys_.data() + base;
        int32_t* tiles = tiles_.data() + base;
        size_t& size = size_[size_t(t)];
        const uint64_t key =
            uint64_t(std::min<int64_t>(distance, std::numeric_limits<int32_t>::max())) << 32 | offered_++;
        size_t at = 0;
        if (size < count_) {
            // Up from the bottom while the parent is better.
            at = size++;
            for (; at > 0 && keys[(at - 1) / 2] < key; at = (at - 1) / 2) {
                keys[at] = keys[(at - 1) / 2];
                tiles[at] = tiles[(at - 1) / 2];
            }
        } else {
            // In place of the worst, down while a child is worse.
            for (size_t child = 1; child < size; child = 2 * at + 1) {
                // The worse child, picked by arithmetic: which one it is no
                // branch could guess.
                child += size_t(child + 1 < size && keys[child + 1] > keys[child]);
                if (keys[child] <= key)
                    break;
                keys[at] = keys[child];
                tiles[at] = tiles[child];
                at = child;
            }
        }
        keys[at] = key;
        tiles[at] = u;
        if (size == count_)
            worst_[size_t(t)] = int64_t(keys[0] >> 32);
    }

    // Asks the memory for what Worst, Holds and Offer read of `t`.
    void Warm(int32_t t) const {
        WarmTiles(t);
        for (size_t i = 0; i < count_; i += 64 / sizeof(uint64_t))
            Prefetch(&keys_[size_t(t) * count_ + i]);
    }

    // Each list best first; no offers after.
    void Sort() {
        std::vector<std::pair<uint64_t, int32_t>> list;
        for (size_t t = 0; t < size_.size(); ++t) {
            const size_t base = t * count_;
            list.clear();
            for (size_t i = 0; i < size_[t]; ++i)
                list.push_back({keys_[base + i], tiles_[base + i]});
            std::sort(list.begin(), list.end());
            for (size_t i = 0; i < list.size(); ++i)
                tiles_[base + i] = list[i].second;
        }
    }

private:
    std::vector<uint64_t> keys_;  // distance << 32 | the order offered in; stale after Sort()
    uint32_t offered_ = 0;
};

// Splits tiles[from, to) across the summaries at the middle of a random
// direction (from one tile of the group to another) until groups are small,
// and hands each group to `leaf(first, count)`.
template <typename Leaf>
void SplitAndCompare(const TileSummaries& summaries, std::vector<int32_t>& tiles, size_t from, size_t to,
                     std::mt19937& dice, Leaf&& leaf) {
    constexpr size_t Group = 32;
    std::vector<std::pair<float, int32_t>> along;
    std::vector<float> projected;
    std::vector<std::pair<size_t, size_t>> pending{{from, to}};
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        if (hi - lo <= Group) {
            leaf(tiles.data() + lo, hi - lo);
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
        projected.resize(hi - lo);
        summaries.Project(tiles.data() + lo, hi - lo, direction, projected.data());
        along.resize(hi - lo);
        for (size_t i = lo; i < hi; ++i)
            along[i - lo] = {projected[i - lo], tiles[i]};
        const size_t middle = along.size() / 2;
        std::nth_element(along.begin(), along.begin() + std::ptrdiff_t(middle), along.end());
        for (size_t i = lo; i < hi; ++i)
            tiles[i] = along[i - lo].second;
        pending.push_back({lo, lo + middle});
        pending.push_back({lo + middle, hi});
    }
}

// The search behind NearestPairs, one method a phase. Every phase offers
// pairs to the same nearest lists, whose worst only fall, so each lets the
// next rule more pairs out unread. Their order is part of the result: of two
// pairs with equal errors a list keeps the one offered first.
class NearestSearch {
public:
    NearestSearch(const TileCatalog& catalog, const TileSummaries& summaries, size_t count,
                  const ProgressHook& progress)
        : catalog_(catalog),
          summaries_(summaries),
          n_(size_t(catalog.TileCount)),
          count_(count),
          // Comparisons expected: the groups of each split, then the neighbours' neighbours.
          ticker_(progress, double(n_) * (Trees * 16 + double(count) + double(count * count)),
                  TileComparisonStride(catalog.TileArea)),
          lists_(n_, count),
          order_(n_),
          lightness_(TotalLightness(summaries, n_)),
          slack_(summaries.Slack()),
          shape_(catalog.Measure == DamageMeasure::Shape) {
        std::iota(order_.begin(), order_.end(), 0);
    }

    // Near-duplicates a few pixels apart have a band of rows in common:
    // tiles equal in one of the four bands are compared, where such groups
    // are small (on textured ground they are not, and the splits serve).
    void CompareEqualBands() {
        const size_t band = size_t(catalog_.TileArea) / 4;
        std::vector<std::pair<uint64_t, int32_t>> keys(n_);
        for (size_t part = 0; part < 4 && band > 0; ++part) {
            for (size_t t = 0; t < n_; ++t)
                keys[t] = {BandKey(catalog_.Tile(int32_t(t)) + part * band, band), int32_t(t)};
            std::sort(keys.begin(), keys.end());
            for (size_t start = 0; start < n_;) {
                size_t end = start + 1;
                while (end < n_ && keys[end].first == keys[start].first)
                    ++end;
                if (end - start <= 48)
                    for (size_t i = start; i < end; ++i)
                        for (size_t j = i + 1; j < end; ++j)
                            Compare(keys[i].second, keys[j].second);
                start = end;
            }
        }
    }

    // With flips every pair of the splits' groups is compared by CellError:
    // the summaries are of the tiles as drawn, and a pair near once mirrored
    // would never rank near by them.
    void CompareInSplits() {
        SplitInTrees([this](const int32_t* group, size_t size) {
            for (size_t i = 0; i < size; ++i)
                Warm(group[i]);
            for (size_t i = 0; i < size; ++i)
                for (size_t j = i + 1; j < size; ++j)
                    Compare(group[i], group[j]);
        });
    }

    // Within the splits' groups pairs are first ranked by the distance of
    // their summaries, a fraction of the price of reading the pixels; only
    // each tile's nearest by it are then compared by CellError. The two
    // orders agree closely enough near the top that, with the neighbours'
    // neighbours after, the lists come out nearly the same (the plain sum of
    // the vectors' differences cost 1% of a plan's damage on art-like maps,
    // this one 0.2%).
    RoughLists RoughNearest() {
        RoughLists rough(n_, count_);
        std::vector<float> distances;
        SplitInTrees([&](const int32_t* group, size_t size) {
            for (size_t i = 0; i < size; ++i)
                rough.Warm(group[i]);
            distances.resize(size * size);
            summaries_.GroupDistances(group, size, distances.data());
            for (size_t i = 0; i < size; ++i)
                for (size_t j = i + 1; j < size; ++j) {
                    const int32_t a = group[i];
                    const int32_t b = group[j];
                    const int64_t distance = int64_t(distances[i * size + j]);
                    // Each list is asked whether it holds the other only if
                    // it could take it: as in Compare, `b` may still hold `a`
                    // after `a` let `b` go.
                    if (distance < rough.Worst(a) && !rough.Holds(a, b))
                        rough.Offer(a, b, distance);
                    if (distance < rough.Worst(b) && !rough.Holds(b, a))
                        rough.Offer(b, a, distance);
                }
            done_ += double(size * (size - 1) / 2);
            ticker_.Tick(done_);
        });
        rough.Sort();
        return rough;
    }

    // A pair compared once is settled: comparing it again changes nothing,
    // as the lists' worst only fall. So a pair in both rough lists is
    // compared from its lower tile only.
    void CompareRoughNearest(const RoughLists& rough) {
        std::vector<int32_t> next;
        for (const int32_t t : order_) {
            next.clear();
            for (size_t i = 0; i < rough.Size(t); ++i) {
                const int32_t u = rough.Tile(t, i);
                if (u > t || !rough.Holds(u, t))
                    next.push_back(u);
            }
            CompareWith(t, next);
        }
    }

    // The neighbours of a tile's neighbours are likely its neighbours too.
    // The nearest few of each list are enough to reach the rest; each tile
    // meets each of them once.
    void CompareNeighboursNeighbours() {
        constexpr size_t Few = 8;
        std::vector<int32_t> near;
        std::vector<int32_t> next;
        std::vector<uint32_t> met(n_, 0);
        for (const int32_t t : order_) {
            near.clear();
            for (size_t i = 0; i < lists_.Size(t) && i < Few; ++i)
                near.push_back(lists_.Tile(t, i));
            next.clear();
            for (int32_t u : near)
                for (size_t i = 0; i < lists_.Size(u) && i < Few; ++i) {
                    const int32_t v = lists_.Tile(u, i);
                    if (met[size_t(v)] != uint32_t(t) + 1) {
                        met[size_t(v)] = uint32_t(t) + 1;
                        next.push_back(v);
                    }
                }
            CompareWith(t, next);
        }
    }

    // Both ways: a tile credited with moving to another when the swaps try
    // it must also find that other among its own neighbours.
    std::vector<NeighbourPair> Pairs() const { return lists_.Pairs(); }

private:
    static constexpr int32_t Trees = 12;

    // Each tile's total lightness: a pixel's colour distance is at least its
    // change of lightness, so two totals far apart rule a pair out at once,
    // whatever the weights of the other terms.
    static std::vector<float> TotalLightness(const TileSummaries& summaries, size_t n) {
        std::vector<float> lightness(n, 0);
        for (size_t t = 0; t < n; ++t) {
            const float* v = summaries.Vector(int32_t(t));
            for (int32_t k = 0; k < TileSummaries::Blocks; ++k)
                lightness[t] += v[k];
        }
        return lightness;
    }

    static uint64_t BandKey(const uint8_t* pixels, size_t band) {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < band; ++i)
            h = (h ^ pixels[i]) * 1099511628211ull;
        return h;
    }

    // Offers the pair to both lists by CellError, read only as far as the
    // worse of the two lists' worst: beyond it neither list would take it.
    void Compare(int32_t a, int32_t b) {
        ticker_.Tick(++done_);
        if (a == b)
            return;
        const int64_t bound = std::max(lists_.Worst(a), lists_.Worst(b));
        if (int64_t(std::fabs(lightness_[size_t(a)] - lightness_[size_t(b)])) - slack_ > bound)
            return;
        if (lists_.Holds(a, b) || !MayMerge(catalog_, a, b))
            return;
        const int64_t error = CellErrorUpTo(catalog_, a, b, bound);
        if (error > bound)
            return;
        lists_.Offer(a, b, error);
        // The list of `b` may still hold `a` where that of `a` has since let
        // `b` go (a pair met again in another tree), and a tile listed twice
        // is a move the swaps count twice.
        if (!lists_.Holds(b, a))
            lists_.Offer(b, a, error);
    }

    // Asks the memory for what Compare reads of `t`.
    void Warm(int32_t t) const {
        Prefetch(catalog_.Tile(t));
        Prefetch(&lightness_[size_t(t)]);
        if (shape_) {
            const uint16_t* contrasts = catalog_.Contrasts(t, Orientation::AsIs);
            for (int32_t k = 0; k < 2 * catalog_.TileArea; k += 32)
                Prefetch(contrasts + k);
            Prefetch(&catalog_.Detail[size_t(t)]);
        }
        lists_.Warm(t);
    }

    // A few tiles ahead are asked for while one is compared: more at once
    // would only queue up in the memory.
    void CompareWith(int32_t t, const std::vector<int32_t>& others) {
        constexpr size_t Ahead = 4;
        for (size_t i = 0; i < others.size() && i < Ahead; ++i)
            Warm(others[i]);
        for (size_t i = 0; i < others.size(); ++i) {
            if (i + Ahead < others.size())
                Warm(others[i + Ahead]);
            Compare(t, others[i]);
        }
    }

    // Random-projection trees, each splitting the order the one before left
    // (order_, which the last one leaves grouped).
    template <typename Leaf>
    void SplitInTrees(Leaf&& leaf) {
        for (int32_t tree = 0; tree < Trees; ++tree) {
            std::mt19937 dice(uint32_t(0x5eed + tree));
            SplitAndCompare(summaries_, order_, 0, n_, dice, leaf);
        }
    }

    const TileCatalog& catalog_;
    const TileSummaries& summaries_;
    size_t n_;
    size_t count_;
    ProgressTicker ticker_;
    double done_ = 0;
    NearestLists lists_;
    // The tiles as the last tree's groups left them, near ones side by
    // side: tiles taken in this order find the ones they are compared with
    // still in the cache from the tile before. Before the splits, 0 to n.
    std::vector<int32_t> order_;
    std::vector<float> lightness_;
    int64_t slack_;
    bool shape_;
};

// The pairs of FindNearestTiles before the cap on each tile's pairs, each once.
std::vector<NeighbourPair> NearestPairs(const TileCatalog& catalog, const TileSummaries& summaries, size_t count,
                                        const ProgressHook& progress) {
    NearestSearch search(catalog, summaries, count, progress);
    search.CompareEqualBands();
    if (catalog.Flips)
        search.CompareInSplits();
    else
        search.CompareRoughNearest(search.RoughNearest());
    search.CompareNeighboursNeighbours();
    return search.Pairs();
}

// A plain ground tile can be the nearest of thousands: each of the `n` tiles
// keeps its nearest `most` of the pairs it is in (by cell error, then the
// other tile's number), and a pair stays only where both its tiles kept it.
void KeepNearestPairs(std::vector<NeighbourPair>& pairs, size_t n, size_t most) {
    std::vector<size_t> start(n + 1, 0);
    for (const NeighbourPair& pair : pairs) {
        ++start[size_t(pair.A) + 1];
        ++start[size_t(pair.B) + 1];
    }
    for (size_t t = 0; t < n; ++t)
        start[t + 1] += start[t];
    std::vector<uint32_t> ofTile(start[n]);
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < pairs.size(); ++i) {
        ofTile[fill[size_t(pairs[i].A)]++] = uint32_t(i);
        ofTile[fill[size_t(pairs[i].B)]++] = uint32_t(i);
    }
    std::vector<uint8_t> dropped(pairs.size(), 0);
    for (size_t t = 0; t < n; ++t) {
        if (start[t + 1] - start[t] <= most)
            continue;
        const auto other = [&](uint32_t i) { return pairs[i].A == int32_t(t) ? pairs[i].B : pairs[i].A; };
        const auto nearer = [&](uint32_t x, uint32_t y) {
            return pairs[x].Cell != pairs[y].Cell ? pairs[x].Cell < pairs[y].Cell : other(x) < other(y);
        };
        const auto begin = ofTile.begin() + std::ptrdiff_t(start[t]);
        std::nth_element(begin, begin + std::ptrdiff_t(most), ofTile.begin() + std::ptrdiff_t(start[t + 1]), nearer);
        for (size_t k = start[t] + most; k < start[t + 1]; ++k)
            dropped[ofTile[k]] = 1;
    }
    size_t kept = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (dropped[i] == 0)
            pairs[kept++] = pairs[i];
    pairs.resize(kept);
}

}  // namespace

NeighbourLists FindNearestTiles(const TileCatalog& catalog, const TileSummaries& summaries, size_t count,
                                const ProgressHook& progress) {
    std::vector<NeighbourPair> pairs = NearestPairs(catalog, summaries, count, progress);
    KeepNearestPairs(pairs, size_t(catalog.TileCount), 2 * count);
    return NeighbourLists(catalog, std::move(pairs));
}

namespace {

// Under a pixel limit: how many nearest within it each tile keeps; the
// most tiles that may agree on a block for all their pairs to be searched
// (beyond that a tile is crowded); and the most crowded tiles that each
// walk the whole map rather than take the nearest of all within the limit.
constexpr size_t LimitedCount = NearestCount;
constexpr size_t CrowdedGroup = 64;
constexpr size_t FewCrowded = 128;

// Offers to the list of `t` its nearest tiles within `maxPixels`, walking
// outwards from its place in `order` (the tiles by their error to the first
// pivot) until the pivots' bound passes the worst the list holds. Returns
// whether the walk met every tile, so that the list holds all within reach.
bool WalkNearestWithin(const TileCatalog& catalog, const Pivots& pivots, const std::vector<int32_t>& order,
                       size_t at, int32_t maxPixels, NearestLists& lists) {
    const int32_t t = order[at];
    const int32_t key = pivots.First(t);
    const int64_t slack = Pivots::Slack(catalog);
    size_t up = at + 1;
    size_t down = at;
    bool bounded = false;
    for (;;) {
        const int64_t worst = lists.Worst(t);
        const bool upOpen = up < order.size() && int64_t(pivots.First(order[up])) - key - slack <= worst;
        const bool downOpen = down > 0 && int64_t(key) - pivots.First(order[down - 1]) - slack <= worst;
        if (!upOpen && !downOpen)
            return !bounded && up == order.size() && down == 0;
        bounded = bounded || worst < Unreachable;
        const bool goUp =
            upOpen && (!downOpen || pivots.First(order[up]) - key <= key - pivots.First(order[down - 1]));
        const int32_t u = goUp ? order[up++] : order[--down];
        if (pivots.LowerBound(t, u) > worst || FewestDifferingPixels(catalog, t, u) > maxPixels ||
            lists.Holds(t, u) || !MayMerge(catalog, t, u))
            continue;
        const int64_t error = CellErrorUpTo(catalog, t, u, worst);
        if (error <= worst)
            lists.Offer(t, u, error);
    }
}

// Offers to the list of each crowded tile the tiles within `maxPixels`
// among its nearest of FindNearestTiles, then among the nearest of those it
// now holds: on textured ground nearly every tile has many within the limit,
// and the nearest of all that are within it are found so.
void OfferNearestWithin(const TileCatalog& catalog, const TileSummaries& summaries, int32_t maxPixels,
                        const std::vector<uint8_t>& crowded, NearestLists& lists, const ProgressHook& progress) {
    const size_t n = size_t(catalog.TileCount);
    const auto offer = [&](int32_t t, int32_t u) {
        if (u == t || lists.Holds(t, u) || FewestDifferingPixels(catalog, t, u) > maxPixels ||
            !MayMerge(catalog, t, u))
            return;
        const int64_t error = CellErrorUpTo(catalog, t, u, lists.Worst(t));
        if (error <= lists.Worst(t))
            lists.Offer(t, u, error);
    };
    {
        const NeighbourLists nearest = FindNearestTiles(catalog, summaries, NearestCount, progress);
        for (size_t t = 0; t < n; ++t)
            if (crowded[t] != 0)
                for (size_t e = nearest.First(int32_t(t)); e < nearest.End(int32_t(t)); ++e)
                    offer(int32_t(t), nearest.Tile(e));
    }
    constexpr size_t Few = 8;
    std::vector<int32_t> near;
    for (size_t t = 0; t < n; ++t) {
        if (crowded[t] == 0)
            continue;
        near.clear();
        for (size_t i = 0; i < lists.Size(int32_t(t)) && i < Few; ++i)
            near.push_back(lists.Tile(int32_t(t), i));
        for (int32_t u : near)
            for (size_t i = 0; i < lists.Size(u) && i < Few; ++i)
                offer(int32_t(t), lists.Tile(u, i));
    }
}

}  // namespace

NeighbourLists FindLimitedNeighbourhoods(const TileCatalog& catalog, const Pivots& pivots, int32_t maxPixels,
                                         PixelLimit& limit, const ProgressHook& progress) {
    const size_t n = size_t(catalog.TileCount);
    limit.MaxPixels = maxPixels;
    NearestLists lists(n, LimitedCount);
    std::vector<int32_t> found(n, 0);
    std::vector<uint8_t> crowded;
    VisitNearPairsInSmallGroups(
        catalog, maxPixels, CrowdedGroup, progress,
        [&](const TilePair& pair) {
            if (!MayMerge(catalog, pair.A, pair.B))
                return;
            ++found[size_t(pair.A)];
            ++found[size_t(pair.B)];
            // Read only as far as either list could take the pair.
            const int64_t bound = std::max(lists.Worst(pair.A), lists.Worst(pair.B));
            const int64_t error = CellErrorUpTo(catalog, pair.A, pair.B, bound);
            if (error > bound)
                return;
            lists.Offer(pair.A, pair.B, error);
            lists.Offer(pair.B, pair.A, error);
        },
        crowded);
    limit.Complete.assign(n, 0);
    for (size_t t = 0; t < n; ++t)
        limit.Complete[t] = crowded[t] == 0 && size_t(found[t]) <= LimitedCount ? 1 : 0;
    found = {};
    std::vector<int32_t> order(n);
    for (size_t t = 0; t < n; ++t)
        order[t] = int32_t(t);
    std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return std::make_pair(pivots.First(x), x) < std::make_pair(pivots.First(y), y);
    });
    const size_t crowdedCount = size_t(std::count(crowded.begin(), crowded.end(), 1));
    if (crowdedCount <= FewCrowded) {
        // A walk may meet every tile: affordable for a few.
        for (size_t at = 0; at < n; ++at)
            if (crowded[size_t(order[at])] != 0 && WalkNearestWithin(catalog, pivots, order, at, maxPixels, lists))
                limit.Complete[size_t(order[at])] = 1;
    } else {
        OfferNearestWithin(catalog, pivots.Summaries(), maxPixels, crowded, lists, progress);
    }
    return NeighbourLists(catalog, lists.Pairs());
}

}  // namespace quarvel::planning
