#include "tiles/MergeCandidates.h"

#include <algorithm>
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

std::vector<TilePair> AllPairsWithin(const TileCatalog& catalog, int32_t maxPixels, ProgressTicker& ticker) {
    std::vector<TilePair> pairs;
    for (int32_t a = 0; a < catalog.TileCount; ++a) {
        ticker.Report(double(a));
        for (int32_t b = a + 1; b < catalog.TileCount; ++b) {
            const int32_t pixels = CountDifferingPixels(catalog.Tile(a), catalog.Tile(b), catalog.TileArea);
            if (pixels <= maxPixels)
                pairs.push_back({a, b, pixels});
        }
    }
    return pairs;
}

}  // namespace

MergeCandidate OrientedCandidate(const TileCatalog& catalog, int32_t a, int32_t b) {
    const int64_t usesA = catalog.Uses[size_t(a)];
    const int64_t usesB = catalog.Uses[size_t(b)];
    const int64_t damageAToB = MergeDamage(catalog, a, b);
    const int64_t damageBToA = MergeDamage(catalog, b, a);
    // A kept tile is never the one merged away, whatever that costs.
    bool aSurvives = catalog.IsKept(a) != catalog.IsKept(b)
                         ? catalog.IsKept(a)
                         : damageBToA != damageAToB ? damageBToA < damageAToB
                                                    : usesA > usesB || (usesA == usesB && a < b);
    MergeCandidate candidate;
    candidate.To = aSurvives ? a : b;
    candidate.From = aSurvives ? b : a;
    candidate.Cells = catalog.Uses[size_t(candidate.From)];
    candidate.Pixels = CountDifferingPixels(catalog.Tile(a), catalog.Tile(b), catalog.TileArea);
    candidate.Error = CellError(catalog, candidate.From, candidate.To);
    candidate.Damage = aSurvives ? damageBToA : damageAToB;
    return candidate;
}

bool MayBeCandidate(const TileCatalog& catalog, int32_t a, int32_t b) {
    return MayMerge(catalog, a, b) && !(catalog.IsKept(a) && catalog.IsKept(b));
}

void SortCandidates(std::vector<MergeCandidate>& candidates) {
    std::sort(candidates.begin(), candidates.end(), [](const MergeCandidate& x, const MergeCandidate& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    });
}

std::vector<TilePair> FindNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress) {
    const int32_t area = catalog.TileArea;
    const int32_t n = catalog.TileCount;
    maxPixels = std::clamp(maxPixels, 0, area);
    BlockLayout layout{maxPixels + 1, area};
    // Blocks of a single pixel or none would make every tile share them:
    // comparing all pairs is then the honest way.
    if (layout.Count * 2 > area) {
        ProgressTicker ticker(progress, n, 16);
        return AllPairsWithin(catalog, maxPixels, ticker);
    }

    std::vector<uint64_t> keys(size_t(n) * size_t(layout.Count));
    for (int32_t t = 0; t < n; ++t)
        for (int32_t block = 0; block < layout.Count; ++block)
            keys[size_t(t) * size_t(layout.Count) + size_t(block)] = layout.Key(catalog.Tile(t), block);

    ProgressTicker ticker(progress, double(layout.Count), 1);
    std::vector<TilePair> pairs;
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t block = 0; block < layout.Count; ++block) {
        ticker.Report(block);
        const auto key = [&](int32_t t) { return keys[size_t(t) * size_t(layout.Count) + size_t(block)]; };
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return key(x) < key(y) || (key(x) == key(y) && x < y); });
        ProgressTicker inner(progress, 1.0, 4096);
        for (size_t start = 0; start < order.size();) {
            size_t end = start + 1;
            while (end < order.size() && key(order[end]) == key(order[start]))
                ++end;
            for (size_t i = start; i < end; ++i) {
                const int32_t a = order[i];
                const uint8_t* tileA = catalog.Tile(a);
                inner.Tick(0);
                for (size_t j = i + 1; j < end; ++j) {
                    const int32_t b = order[j];
                    const uint8_t* tileB = catalog.Tile(b);
                    const int32_t pixels = CountDifferingPixels(tileA, tileB, area);
                    if (pixels > maxPixels || !layout.Agree(tileA, tileB, block))
                        continue;
                    // Kept at the first block the two share, so found once.
                    bool sharedBefore = false;
                    for (int32_t earlier = 0; earlier < block && !sharedBefore; ++earlier)
                        sharedBefore = keys[size_t(a) * size_t(layout.Count) + size_t(earlier)] ==
                                           keys[size_t(b) * size_t(layout.Count) + size_t(earlier)] &&
                                       layout.Agree(tileA, tileB, earlier);
                    if (!sharedBefore)
                        pairs.push_back({std::min(a, b), std::max(a, b), pixels});
                }
            }
            start = end;
        }
    }
    return pairs;
}

std::vector<MergeCandidate> FindMergeCandidates(const TileCatalog& catalog, int32_t maxPixels,
                                                const ProgressHook& progress) {
    const std::vector<TilePair> pairs = FindNearPairs(catalog, maxPixels, progress);
    std::vector<MergeCandidate> candidates;
    candidates.reserve(pairs.size());
    for (const TilePair& pair : pairs)
        if (MayBeCandidate(catalog, pair.A, pair.B))
            candidates.push_back(OrientedCandidate(catalog, pair.A, pair.B));
    SortCandidates(candidates);
    return candidates;
}

}  // namespace quarvel
