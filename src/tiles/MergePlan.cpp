#include "tiles/MergePlan.h"

#include "tiles/GreedyStart.h"
#include "tiles/SurvivorSearch.h"
#include "tiles/SurvivorSwaps.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <tuple>

namespace quarvel {

using namespace planning;

namespace {

// What moving a tile to a survivor outside its neighbourhood costs at least,
// as far as the greedy start needs to know: each of the more than `radius`
// positions where they differ costs the least distance between two different
// colours of the tiles (an estimate only where the palette repeats colours).
int64_t OutsideBound(const TileCatalog& catalog, int32_t radius) {
    bool used[256] = {};
    for (uint8_t p : catalog.Pixels)
        used[p] = true;
    int64_t least = Unreachable;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b)
            if (used[a] && used[b] && catalog.PixelCosts(uint8_t(a), uint8_t(b)) > 0)
                least = std::min<int64_t>(least, catalog.PixelCosts(uint8_t(a), uint8_t(b)));
    return least == Unreachable ? 0 : least * (radius + 1);
}

void CheckPlanArguments(const TileCatalog& catalog, int32_t budget, int32_t maxPixels) {
    if (budget < 1)
        throw MergePlanError("The tile budget must be at least 1, not " + std::to_string(budget) + ".");
    if (maxPixels < 0 || maxPixels > catalog.TileArea)
        throw MergePlanError("The pixel limit must lie between 1 and " + std::to_string(catalog.TileArea) +
                             ", not " + std::to_string(maxPixels) + ".");
    if (budget < catalog.KeptCount)
        throw MergePlanError("The tile budget of " + std::to_string(budget) + " is below the " +
                             std::to_string(catalog.KeptCount) + " kept tiles.");
}

// The differing pixels a neighbourhood spans, beyond which OutsideBound
// prices a move; a guess where neighbourhoods are each tile's nearest.
int32_t NeighbourhoodRadius(const TileCatalog& catalog, int32_t maxPixels) {
    return maxPixels > 0 ? maxPixels : catalog.TileCount <= 256 ? catalog.TileArea : std::max(1, catalog.TileArea / 4);
}

// With a pixel limit the neighbourhood is each tile's nearest few within
// it (every tile within it where they are few), and `limit` says whose
// lists are the whole answer. Without one it is every tile on tiny maps,
// otherwise each tile's nearest few: the merges the greedy start and the
// swaps weigh, found in about n log n where lists of every tile within some
// radius would hold nearly every pair on art of textured ground.
NeighbourLists FindPlanNeighbourhoods(const TileCatalog& catalog, const Pivots& pivots, int32_t maxPixels,
                                      int32_t radius, PixelLimit& limit, const ProgressHook& progress) {
    if (maxPixels > 0)
        return FindLimitedNeighbourhoods(catalog, pivots, maxPixels, limit, progress);
    return catalog.TileCount <= 256 ? FindNeighbourhoods(catalog, radius, progress)
                                    : FindNearestTiles(catalog, pivots.Summaries(), NearestCount, progress);
}

// The swaps after the greedy start, without a pixel limit.
std::vector<int32_t> RefineSurvivors(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                                     const NeighbourLists& neighbours, const std::vector<int32_t>& survivorOf,
                                     int32_t budget, ProgressTicker& ticker) {
    // Forced moves cost a fresh look at every tile each: none on big maps.
    const int32_t rounds = int32_t(std::min<size_t>(20000 / size_t(catalog.TileCount), 64));
    // With a few survivors most tiles lie beyond every survivor's
    // neighbourhood, where swaps among neighbours cannot see them.
    if (budget > FewSurvivors)
        return RefineBySwaps(catalog, search, neighbours, survivorOf, 2, rounds, ticker);
    return RefineFewSurvivors(catalog, pivots, search, ticker);
}

// Every merged tile to the nearest of the survivors near it (its
// neighbours and theirs, which miss the nearest of all only rarely and
// then by little); only a tile with none there is searched across every
// survivor. With a pixel limit every tile goes to the nearest within it:
// a tile whose list does not hold every tile within the limit has the
// survivors beyond it searched too, bounded by the best found in it.
// Returns what each merged tile's move costs (0 for a survivor).
std::vector<int64_t> SendToNearestSurvivors(const TileCatalog& catalog, const Pivots& pivots,
                                            const SurvivorSearch& search, const NeighbourLists& neighbours,
                                            const PixelLimit& limit, std::vector<int32_t>& survivorOf,
                                            ProgressTicker& ticker) {
    const size_t n = size_t(catalog.TileCount);
    std::vector<int32_t> survivors;
    if (limit.MaxPixels > 0)
        for (size_t t = 0; t < n; ++t)
            if (search.IsSurvivor(int32_t(t)))
                survivors.push_back(int32_t(t));
    const SurvivorsInOrder inOrder(catalog, pivots, survivors);
    std::vector<int64_t> damages(n, 0);
    for (size_t t = 0; t < n; ++t) {
        if (search.IsSurvivor(int32_t(t))) {
            survivorOf[t] = int32_t(t);
            continue;
        }
        BestHits hits(catalog, 1);
        if (survivorOf[t] >= 0 && search.IsSurvivor(survivorOf[t]))
            hits.Offer({survivorOf[t], neighbours.Damage(int32_t(t), survivorOf[t])});
        search.NearestNearby(int32_t(t), -1, hits, [&](int32_t u) { return survivorOf[size_t(u)]; });
        if (limit.MaxPixels > 0) {
            if (limit.Complete[t] == 0)
                inOrder.OfferWithin(int32_t(t), limit.MaxPixels, hits);
        } else if (hits.At(0).Tile < 0) {
            search.Nearest(int32_t(t), -1, hits);
        }
        survivorOf[t] = hits.At(0).Tile;
        damages[t] = hits.At(0).Error;
        ticker.Tick(0);
    }
    return damages;
}

}  // namespace

MergePlan PlanFromSurvivors(const TileCatalog& catalog, int32_t budget, int32_t maxPixels,
                            const std::vector<int32_t>& survivorOf, const std::vector<int64_t>& damages) {
    MergePlan plan;
    plan.TileSize = catalog.TileSize;
    plan.TileCount = catalog.TileCount;
    plan.Budget = budget;
    plan.MaxPixels = maxPixels;
    plan.Measure = catalog.Measure;
    for (int32_t t = 0; t < catalog.TileCount; ++t) {
        const int32_t s = survivorOf[size_t(t)];
        if (s == t)
            continue;
        MergeStep step;
        step.From = t;
        step.To = s;
        step.FromCell = catalog.FirstCell[size_t(t)];
        step.ToCell = catalog.FirstCell[size_t(s)];
        step.Cells = catalog.Uses[size_t(t)];
        step.Pixels = CountDifferingPixels(catalog.Tile(t), catalog.Tile(s), catalog.TileArea);
        step.Damage = damages.empty() ? MergeDamage(catalog, t, s) : damages[size_t(t)];
        plan.Steps.push_back(step);
    }
    std::sort(plan.Steps.begin(), plan.Steps.end(), [](const MergeStep& x, const MergeStep& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    });
    int32_t tiles = catalog.TileCount;
    for (MergeStep& step : plan.Steps) {
        step.TilesAfter = --tiles;
        plan.TotalDamage += step.Damage;
    }
    plan.Reached = tiles;
    return plan;
}

namespace {

// Where a plan leaves every tile: its survivor, and what its move costs
// (0 for a survivor).
struct Settled {
    std::vector<int32_t> SurvivorOf;
    std::vector<int64_t> Damages;
};

// The survivors of a plan of more tiles than `budget`.
Settled SettleSurvivors(const TileCatalog& catalog, int32_t budget, int32_t maxPixels, const ProgressHook& progress) {
    // Work estimate for the hook: greedy, swap passes, final assignment. A
    // tick may stand for a search across every survivor, a few milliseconds
    // on the biggest maps: the hook is asked every few of them.
    ProgressTicker ticker(progress, double(catalog.TileCount) * 6, 8);
    const Pivots pivots(catalog, progress);
    const bool limited = maxPixels > 0;
    const int32_t radius = NeighbourhoodRadius(catalog, maxPixels);
    PixelLimit limit;
    const NeighbourLists neighbours = FindPlanNeighbourhoods(catalog, pivots, maxPixels, radius, limit, progress);
    SurvivorSearch search(catalog, pivots, limit, neighbours);
    // Where every list holds all the tiles within the limit, a tile whose
    // list has no survivor left has none within reach; otherwise the greedy
    // start asks the search, which answers such tiles from their lists alone.
    const bool whole =
        limited && std::all_of(limit.Complete.begin(), limit.Complete.end(), [](uint8_t c) { return c != 0; });
    Settled settled;
    settled.SurvivorOf = GreedyStart(catalog, search, whole, OutsideBound(catalog, radius), budget, ticker);
    if (!limited)
        settled.SurvivorOf = RefineSurvivors(catalog, pivots, search, neighbours, settled.SurvivorOf, budget, ticker);
    settled.Damages = SendToNearestSurvivors(catalog, pivots, search, neighbours, limit, settled.SurvivorOf, ticker);
    return settled;
}

// From this many tiles on, the tiles' pixels and contrasts outgrow the
// caches (some 300 bytes a tile), and a plan reads them as the catalog
// numbers them, by use, far apart for tiles alike. (With flips each tile is
// held four times over: a copy would take more memory than a plan may.)
constexpr int32_t RenumberFrom = 4096;

// The tiles in the order of their pixels: tiles alike in their first rows,
// as near-duplicates often are, side by side.
std::vector<int32_t> AlikeOrder(const TileCatalog& catalog) {
    std::vector<int32_t> order(size_t(catalog.TileCount));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int result = std::memcmp(catalog.Tile(a), catalog.Tile(b), size_t(catalog.TileArea));
        return result != 0 ? result < 0 : a < b;
    });
    return order;
}

// The survivors found on a copy of the catalog numbered in AlikeOrder, told
// in the catalog's own numbers. Ties the plan breaks by number still fall by
// the catalog's (TileCatalog::Numbers); only the random splits that find
// each tile's nearest start from another order, which moves plans by about
// as much as another seed would.
Settled SettleSurvivorsRenumbered(const TileCatalog& catalog, int32_t budget, const ProgressHook& progress) {
    const std::vector<int32_t> order = AlikeOrder(catalog);
    TileCatalog renumbered = RenumberedCatalog(catalog, order);
    const Settled found = SettleSurvivors(renumbered, budget, 0, progress);
    Settled settled;
    settled.SurvivorOf.resize(order.size());
    settled.Damages.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        settled.SurvivorOf[size_t(order[k])] = order[size_t(found.SurvivorOf[k])];
        settled.Damages[size_t(order[k])] = found.Damages[k];
    }
    return settled;
}

}  // namespace

MergePlan PlanMerges(const TileCatalog& catalog, int32_t budget, int32_t maxPixels, const ProgressHook& progress) {
    CheckPlanArguments(catalog, budget, maxPixels);
    const size_t n = size_t(catalog.TileCount);
    if (n <= size_t(budget)) {
        std::vector<int32_t> survivorOf(n);
        for (size_t t = 0; t < n; ++t)
            survivorOf[t] = int32_t(t);
        return PlanFromSurvivors(catalog, budget, maxPixels, survivorOf);
    }
    const Settled settled = maxPixels == 0 && !catalog.Flips && catalog.TileCount >= RenumberFrom
                                ? SettleSurvivorsRenumbered(catalog, budget, progress)
                                : SettleSurvivors(catalog, budget, maxPixels, progress);
    return PlanFromSurvivors(catalog, budget, maxPixels, settled.SurvivorOf, settled.Damages);
}

}  // namespace quarvel
