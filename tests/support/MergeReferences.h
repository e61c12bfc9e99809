#pragma once

// Plain, slow algorithms the merge assistant is checked against, in the tests
// and in the benchmark.

#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SurvivorSearch.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <limits>
#include <queue>
#include <vector>

namespace quarvel::reference {

// The survivor nearest to `tile` among `isSurvivor`, by the plan's rule, or
// -1 when none is within `maxPixels` (0: no limit). Linear in the tiles: for
// checking plans, not for making them.
inline int32_t NearestSurvivor(const TileCatalog& catalog, const std::vector<bool>& isSurvivor, int32_t tile,
                               int32_t maxPixels) {
    using namespace planning;
    Hit best;
    for (int32_t s = 0; s < catalog.TileCount; ++s) {
        if (!isSurvivor[size_t(s)])
            continue;
        if (maxPixels > 0 && FewestDifferingPixels(catalog, tile, s) > maxPixels)
            continue;
        const Hit hit{s, MergeDamage(catalog, tile, s)};
        if (hit.Error < Unreachable && Prefer(catalog, hit, best))
            best = hit;
    }
    return best.Tile;
}

// Compares every pair of tiles.
inline std::vector<MergeCandidate> AllPairsCandidates(const TileCatalog& catalog, int32_t maxPixels) {
    std::vector<MergeCandidate> candidates;
    for (int32_t a = 0; a < catalog.TileCount; ++a)
        for (int32_t b = a + 1; b < catalog.TileCount; ++b)
            if (CountDifferingPixels(catalog.Tile(a), catalog.Tile(b), catalog.TileArea) <= maxPixels &&
                MayBeCandidate(catalog, a, b))
                candidates.push_back(OrientedCandidate(catalog, a, b));
    SortCandidates(candidates);
    return candidates;
}

// The first `limit` of AllPairsCandidates and the count of all: every pair's
// pixels and full colour error, the best kept in a heap.
inline CandidateSelection AllPairsBestCandidates(const TileCatalog& catalog, int32_t maxPixels, size_t limit) {
    const auto before = [](const MergeCandidate& x, const MergeCandidate& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    };
    std::priority_queue<MergeCandidate, std::vector<MergeCandidate>, decltype(before)> best(before);
    CandidateSelection selection;
    for (int32_t a = 0; a < catalog.TileCount; ++a)
        for (int32_t b = a + 1; b < catalog.TileCount; ++b)
            if (CountDifferingPixels(catalog.Tile(a), catalog.Tile(b), catalog.TileArea) <= maxPixels &&
                MayBeCandidate(catalog, a, b)) {
                ++selection.Total;
                best.push(OrientedCandidate(catalog, a, b));
                if (best.size() > limit)
                    best.pop();
            }
    for (; !best.empty(); best.pop())
        selection.Best.push_back(best.top());
    std::reverse(selection.Best.begin(), selection.Best.end());
    return selection;
}

// The full table of damages between tiles: n x n, row o column m the damage
// of merging o into m (all its cells), 0 on the diagonal.
inline std::vector<int64_t> DamageMatrix(const TileCatalog& catalog) {
    const size_t n = size_t(catalog.TileCount);
    std::vector<int64_t> matrix(n * n, 0);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (a != b)
                matrix[a * n + b] = MergeDamage(catalog, int32_t(a), int32_t(b));
    return matrix;
}

// Sum over all tiles of the damage of merging each into the nearest of `medoids`.
inline int64_t MedoidCost(const TileCatalog& catalog, const std::vector<int64_t>& matrix,
                          const std::vector<int32_t>& medoids) {
    const size_t n = size_t(catalog.TileCount);
    int64_t total = 0;
    for (size_t t = 0; t < n; ++t) {
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int32_t m : medoids)
            best = std::min(best, matrix[t * n + size_t(m)]);
        total += best;
    }
    return total;
}

// The best total damage of any choice of `k` survivors, trying them all.
inline int64_t ExhaustiveBestDamage(const TileCatalog& catalog, int32_t k) {
    const int32_t n = catalog.TileCount;
    if (k >= n)
        return 0;
    const std::vector<int64_t> matrix = DamageMatrix(catalog);
    int64_t best = std::numeric_limits<int64_t>::max();
    std::vector<int32_t> medoids;
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
        if (__builtin_popcount(mask) != k)
            continue;
        medoids.clear();
        for (int32_t t = 0; t < n; ++t)
            if (mask & (1u << t))
                medoids.push_back(t);
        best = std::min(best, MedoidCost(catalog, matrix, medoids));
    }
    return best;
}

// Weighted k-medoids: the BUILD start of PAM (add the medoid that lowers the
// total most, k times), then the eager swaps of FasterPAM (Schubert and
// Rousseeuw 2021) over the full table until no swap lowers the total.
// Returns the total damage.
inline int64_t PamDamage(const TileCatalog& catalog, int32_t k) {
    const size_t n = size_t(catalog.TileCount);
    if (size_t(k) >= n)
        return 0;
    const std::vector<int64_t> d = DamageMatrix(catalog);
    const auto w = [](size_t) { return int64_t(1); };
    constexpr int64_t Far = int64_t(1) << 50;
    std::vector<int32_t> medoids;
    std::vector<bool> isMedoid(n, false);
    std::vector<int64_t> nearest(n, Far);
    for (int32_t step = 0; step < k; ++step) {
        int64_t bestGain = std::numeric_limits<int64_t>::max();
        size_t pick = 0;
        for (size_t x = 0; x < n; ++x) {
            if (isMedoid[x])
                continue;
            int64_t change = 0;
            for (size_t o = 0; o < n; ++o)
                change += w(o) * (std::min(nearest[o], d[o * n + x]) - std::min(nearest[o], Far));
            if (change < bestGain) {
                bestGain = change;
                pick = x;
            }
        }
        medoids.push_back(int32_t(pick));
        isMedoid[pick] = true;
        for (size_t o = 0; o < n; ++o)
            nearest[o] = std::min(nearest[o], d[o * n + pick]);
    }

    // Nearest and second nearest medoid (by position in `medoids`) of each tile.
    std::vector<size_t> near1(n), near2(n);
    std::vector<int64_t> d1(n), d2(n);
    const auto assign = [&](size_t o) {
        d1[o] = d2[o] = Far;
        for (size_t i = 0; i < medoids.size(); ++i) {
            const int64_t e = d[o * n + size_t(medoids[i])];
            if (e < d1[o]) {
                d2[o] = d1[o];
                near2[o] = near1[o];
                d1[o] = e;
                near1[o] = i;
            } else if (e < d2[o]) {
                d2[o] = e;
                near2[o] = i;
            }
        }
    };
    for (size_t o = 0; o < n; ++o)
        assign(o);
    std::vector<int64_t> loss(medoids.size()), delta(medoids.size());
    for (bool improved = true; improved;) {
        improved = false;
        for (size_t x = 0; x < n; ++x) {
            if (isMedoid[x])
                continue;
            std::fill(loss.begin(), loss.end(), 0);
            for (size_t o = 0; o < n; ++o)
                loss[near1[o]] += w(o) * (d2[o] - d1[o]);
            delta = loss;
            int64_t gain = 0;
            for (size_t o = 0; o < n; ++o) {
                const int64_t e = d[o * n + x];
                if (e < d1[o]) {
                    gain += w(o) * (e - d1[o]);
                    delta[near1[o]] += w(o) * (d1[o] - d2[o]);
                } else if (e < d2[o]) {
                    delta[near1[o]] += w(o) * (e - d2[o]);
                }
            }
            const size_t out = size_t(std::min_element(delta.begin(), delta.end()) - delta.begin());
            if (gain + delta[out] < 0) {
                isMedoid[size_t(medoids[out])] = false;
                medoids[out] = int32_t(x);
                isMedoid[x] = true;
                for (size_t o = 0; o < n; ++o)
                    assign(o);
                improved = true;
            }
        }
    }
    return MedoidCost(catalog, d, medoids);
}

}  // namespace quarvel::reference
