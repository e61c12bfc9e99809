#include "tiles/MergeCandidates.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace quarvel {
namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Block b holds the positions p with p mod blockCount == b. With 9 blocks
// over an 8 x 8 tile (or 33 over 16 x 16) each block runs diagonally across
// the whole tile, so a flat corner of sky does not make one block equal for
// every tile that has such a corner.
struct BlockLayout {
    int32_t Count = 0;
    int32_t Area = 0;

    bool Agree(const uint8_t* a, const uint8_t* b, int32_t block) const {
        for (int32_t p = block; p < Area; p += Count)
            if (a[p] != b[p])
                return false;
        return true;
    }

    uint64_t Key(const uint8_t* tile, int32_t block) const {
        uint64_t key = uint64_t(block) * 0x632be59bd9b4e019ull;
        for (int32_t p = block; p < Area; p += Count)
            key = Mix(key ^ tile[p]) + uint64_t(p);
        return key;
    }
};

// The ticker's unit is one pair of tiles compared, or one tile's keys made,
// which costs about as much.
// The pair search takes this share of the progress; ordering what it kept, the rest.
constexpr double SearchShare = 0.95;

// Calls visit(a, b, pixels), a < b, once for every pair of tiles that differ
// in at most `maxPixels` positions. With flips every tile takes part in its
// four orientations; a pair is then seen with the lower tile as is, and
// reported only at the orientation of the higher one where they differ
// least (the first of those), so once. Groups of more than `groupMost` tiles
// sharing a block are passed over, and crowded(t) is called for each tile
// of such a group (for each orientation in one): a tile never named so has
// every one of its pairs visited.
template <typename Visit, typename Crowded>
void ForEachNearPair(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress, size_t groupMost,
                     Visit&& visit, Crowded&& crowded) {
    const int32_t area = catalog.TileArea;
    // Oriented tile v is tile v >> shift drawn in v & (ways - 1).
    const int32_t shift = catalog.Flips ? 2 : 0;
    const int32_t ways = 1 << shift;
    const int32_t n = catalog.TileCount;
    const int32_t oriented = n << shift;
    const auto pixelsOf = [&](int32_t v) { return catalog.Tile(v >> shift, Orientation(v & (ways - 1))); };
    maxPixels = std::clamp(maxPixels, 0, area);
    const BlockLayout layout{maxPixels + 1, area};
    // The pair of tiles as seen in `v` and `w` when it is the one to report,
    // with the pixels they differ in; -1 when not.
    const auto reported = [&](int32_t v, int32_t w) {
        const int32_t a = v >> shift;
        const int32_t b = w >> shift;
        if (a == b)
            return -1;
        const int32_t low = std::min(a, b);
        const int32_t high = std::max(a, b);
        if (((a == low ? v : w) & (ways - 1)) != 0)
            return -1;
        const int32_t how = (a == low ? w : v) & (ways - 1);
        const int32_t pixels = CountDifferingPixels(catalog.Tile(low), catalog.Tile(high, Orientation(how)), area);
        if (pixels > maxPixels)
            return -1;
        for (int32_t other = 0; other < ways; ++other)
            if (other != how) {
                const int32_t fewer =
                    CountDifferingPixels(catalog.Tile(low), catalog.Tile(high, Orientation(other)), area);
                if (fewer < pixels || (fewer == pixels && other < how))
                    return -1;
            }
        return pixels;
    };
    // Blocks of a single pixel or none would make every tile share them:
    // comparing all pairs is then the honest way.
    if (layout.Count * 2 > area) {
        if (size_t(n) > groupMost) {
            for (int32_t t = 0; t < n; ++t)
                crowded(t);
            return;
        }
        ProgressTicker ticker(progress, double(n) * double(n) / 2 / SearchShare, TileComparisonStride(area));
        double done = 0;
        for (int32_t a = 0; a < n; ++a) {
            const uint8_t* tileA = catalog.Tile(a);
            for (int32_t b = a + 1; b < n; ++b) {
                ticker.Tick(done);
                const int32_t pixels = ways == 1 ? CountDifferingPixels(tileA, catalog.Tile(b), area)
                                                 : FewestDifferingPixels(catalog, a, b);
                if (pixels <= maxPixels)
                    visit(a, b, pixels);
            }
            done += double(n - 1 - a);
        }
        return;
    }

    // Progress: making the keys counts as one block.
    ProgressTicker ticker(progress, double(layout.Count + 1) / SearchShare, TileComparisonStride(area));
    std::vector<uint64_t> keys(size_t(oriented) * size_t(layout.Count));
    for (int32_t t = 0; t < oriented; ++t) {
        ticker.Tick(double(t) / double(oriented));
        for (int32_t block = 0; block < layout.Count; ++block)
            keys[size_t(t) * size_t(layout.Count) + size_t(block)] = layout.Key(pixelsOf(t), block);
    }

    std::vector<int32_t> order(static_cast<size_t>(oriented));
    for (int32_t block = 0; block < layout.Count; ++block) {
        ticker.Report(double(block + 1));
        const auto key = [&](int32_t t) { return keys[size_t(t) * size_t(layout.Count) + size_t(block)]; };
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return key(x) < key(y) || (key(x) == key(y) && x < y); });
        ticker.Report(double(block + 1));
        for (size_t start = 0; start < order.size();) {
            size_t end = start + 1;
            while (end < order.size() && key(order[end]) == key(order[start]))
                ++end;
            if (end - start > groupMost) {
                for (size_t i = start; i < end; ++i)
                    crowded(order[i] >> shift);
                start = end;
                continue;
            }
            for (size_t i = start; i < end; ++i) {
                const int32_t a = order[i];
                const uint8_t* tileA = pixelsOf(a);
                const double done = double(block + 1) + double(i) / double(oriented);
                ticker.Tick(done);
                for (size_t j = i + 1; j < end; ++j) {
                    ticker.Tick(done);
                    const int32_t b = order[j];
                    const uint8_t* tileB = pixelsOf(b);
                    const int32_t pixels = ways == 1 ? CountDifferingPixels(tileA, tileB, area) : reported(a, b);
                    if (pixels < 0 || pixels > maxPixels || !layout.Agree(tileA, tileB, block))
                        continue;
                    // Kept at the first block the two share, so found once.
                    bool sharedBefore = false;
                    for (int32_t earlier = 0; earlier < block && !sharedBefore; ++earlier)
                        sharedBefore = keys[size_t(a) * size_t(layout.Count) + size_t(earlier)] ==
                                           keys[size_t(b) * size_t(layout.Count) + size_t(earlier)] &&
                                       layout.Agree(tileA, tileB, earlier);
                    if (!sharedBefore)
                        visit(std::min(a, b) >> shift, std::max(a, b) >> shift, pixels);
                }
            }
            start = end;
        }
    }
}

// No group is too big to search.
constexpr size_t Every = std::numeric_limits<size_t>::max();

bool Before(const MergeCandidate& x, const MergeCandidate& y) {
    return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
}

// Sorts in runs, then merges them pairwise, asking the ticker as it goes: a
// whole list of pairs may be millions long.
// Progress runs from `from` to 1.
void SortWithChecks(std::vector<MergeCandidate>& candidates, ProgressTicker& ticker, double from) {
    const size_t size = candidates.size();
    constexpr size_t Run = size_t(1) << 14;
    // Rounds of merging plus the sorting of the runs, for the progress.
    double rounds = 1;
    for (size_t width = Run; width < size; width *= 2)
        ++rounds;
    const auto at = [&](double round, size_t position) {
        return from + (1 - from) * (round + double(position) / double(size)) / rounds;
    };
    for (size_t start = 0; start < size; start += Run) {
        ticker.Tick(at(0, start), long(Run));
        std::sort(candidates.begin() + std::ptrdiff_t(start),
                  candidates.begin() + std::ptrdiff_t(std::min(size, start + Run)), Before);
    }
    if (size <= Run)
        return;
    std::vector<MergeCandidate> merged(size);
    double round = 1;
    for (size_t width = Run; width < size; width *= 2, ++round) {
        for (size_t low = 0; low < size; low += 2 * width) {
            const size_t middle = std::min(size, low + width);
            const size_t high = std::min(size, low + 2 * width);
            size_t i = low, j = middle;
            for (size_t k = low; k < high; ++k) {
                ticker.Tick(at(round, k));
                merged[k] = j == high || (i < middle && !Before(candidates[j], candidates[i])) ? candidates[i++]
                                                                                                : candidates[j++];
            }
        }
        candidates.swap(merged);
    }
}

// Keeps the first `limit` candidates in the order of SortCandidates among
// every pair offered, and counts the pairs.
class CandidateSelector {
public:
    CandidateSelector(const TileCatalog& catalog, size_t limit) : catalog_(catalog), limit_(limit) {}

    void Offer(int32_t a, int32_t b) {
        if (!MayBeCandidate(catalog_, a, b))
            return;
        ++total_;
        if (limit_ == 0 || (full_ && !MayRankBeforeWorst(a, b)))
            return;
        const MergeCandidate candidate = OrientedCandidate(catalog_, a, b);
        if (full_ && !Before(candidate, worst_))
            return;
        kept_.push_back(candidate);
        if (!full_ && kept_.size() == limit_) {
            worst_ = *std::max_element(kept_.begin(), kept_.end(), Before);
            full_ = true;
        } else if (full_ && kept_.size() >= 2 * limit_) {
            const auto last = kept_.begin() + std::ptrdiff_t(limit_ - 1);
            std::nth_element(kept_.begin(), last, kept_.end(), Before);
            worst_ = *last;
            kept_.resize(limit_);
        }
    }

    CandidateSelection Finish(ProgressTicker& ticker) {
        if (kept_.size() > limit_) {
            std::nth_element(kept_.begin(), kept_.begin() + std::ptrdiff_t(limit_), kept_.end(), Before);
            kept_.resize(limit_);
        }
        SortWithChecks(kept_, ticker, SearchShare);
        CandidateSelection selection;
        selection.Best = std::move(kept_);
        selection.Total = total_;
        return selection;
    }

private:
    // Whichever way the two merge, the damage is at least the fewer uses
    // times the error per cell; summing that error stops as soon as it shows
    // the merge cannot come before the last kept one, which is most pairs.
    bool MayRankBeforeWorst(int32_t a, int32_t b) const {
        const int64_t cells = std::min(catalog_.Uses[size_t(a)], catalog_.Uses[size_t(b)]);
        if (cells <= 0)
            return true;
        const int64_t bound = worst_.Damage / cells;
        // Either direction costs at least the fewer cells times the per-cell error.
        return CellErrorUpTo(catalog_, a, b, bound) <= bound;
    }

    const TileCatalog& catalog_;
    // Twice the limit must still be a size: beyond that, every pair is kept.
    size_t limit_;
    std::vector<MergeCandidate> kept_;
    bool full_ = false;    // `limit_` candidates seen, `worst_` the last of the best of them
    MergeCandidate worst_;
    int64_t total_ = 0;
};

}  // namespace

MergeCandidate OrientedCandidate(const TileCatalog& catalog, int32_t a, int32_t b) {
    const FlipChoice aToB = BestFlip(catalog, a, b);
    const FlipChoice bToA = BestFlip(catalog, b, a);
    const int64_t damageAToB = aToB.Damage;
    const int64_t damageBToA = bToA.Damage;
    // A kept tile is never the one merged away, whatever that costs.
    const int64_t usesA = catalog.Uses[size_t(a)];
    const int64_t usesB = catalog.Uses[size_t(b)];
    const bool aSurvives = catalog.IsKept(a) != catalog.IsKept(b) ? catalog.IsKept(a)
                           : damageBToA != damageAToB             ? damageBToA < damageAToB
                                                                  : usesA > usesB || (usesA == usesB && a < b);
    MergeCandidate candidate;
    candidate.To = aSurvives ? a : b;
    candidate.From = aSurvives ? b : a;
    candidate.Cells = catalog.Uses[size_t(candidate.From)];
    candidate.Flip = aSurvives ? bToA.How : aToB.How;
    candidate.Pixels = DifferingPixelsAs(catalog, candidate.From, candidate.To, candidate.Flip);
    candidate.Error = CellErrorAs(catalog, candidate.From, candidate.To, candidate.Flip);
    candidate.Damage = aSurvives ? damageBToA : damageAToB;
    return candidate;
}

bool MayBeCandidate(const TileCatalog& catalog, int32_t a, int32_t b) {
    return MayMerge(catalog, a, b) && !(catalog.IsKept(a) && catalog.IsKept(b));
}

void SortCandidates(std::vector<MergeCandidate>& candidates, const ProgressHook& progress) {
    ProgressTicker ticker(progress, 1.0, 1 << 16);
    SortWithChecks(candidates, ticker, 0);
}

void VisitNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress,
                    const std::function<void(const TilePair&)>& visit) {
    ForEachNearPair(catalog, maxPixels, progress, Every,
                    [&](int32_t a, int32_t b, int32_t pixels) { visit({a, b, pixels}); }, [](int32_t) {});
}

std::vector<TilePair> FindNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress) {
    std::vector<TilePair> pairs;
    ForEachNearPair(
        catalog, maxPixels, progress, Every,
        [&](int32_t a, int32_t b, int32_t pixels) { pairs.push_back({a, b, pixels}); }, [](int32_t) {});
    return pairs;
}

CandidateSelection FindBestMergeCandidates(const TileCatalog& catalog, int32_t maxPixels, size_t limit,
                                           const ProgressHook& progress) {
    CandidateSelector selector(catalog, std::min(limit, std::numeric_limits<size_t>::max() / 4));
    ForEachNearPair(
        catalog, maxPixels, progress, Every, [&](int32_t a, int32_t b, int32_t) { selector.Offer(a, b); },
        [](int32_t) {});
    ProgressTicker ticker(progress, 1.0, 1 << 16);
    return selector.Finish(ticker);
}

std::vector<MergeCandidate> FindMergeCandidates(const TileCatalog& catalog, int32_t maxPixels,
                                                const ProgressHook& progress) {
    return FindBestMergeCandidates(catalog, maxPixels, std::numeric_limits<size_t>::max(), progress).Best;
}

void VisitNearPairsInSmallGroups(const TileCatalog& catalog, int32_t maxPixels, size_t groupMost,
                                 const ProgressHook& progress, const std::function<void(const TilePair&)>& visit,
                                 std::vector<uint8_t>& crowded) {
    crowded.assign(size_t(catalog.TileCount), 0);
    ForEachNearPair(
        catalog, maxPixels, progress, groupMost,
        [&](int32_t a, int32_t b, int32_t pixels) { visit({a, b, pixels}); },
        [&](int32_t t) { crowded[size_t(t)] = 1; });
}

}  // namespace quarvel
