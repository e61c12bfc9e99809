#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/Pivots.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"
#include "tiles/TileSummaries.h"

#include <cstdint>
#include <vector>

// Each tile's neighbours, the merges a plan weighs first, and the searches
// that find them: every pair within a pixel limit, or each tile's nearest
// few without one.
namespace quarvel::planning {

// How many nearest tiles each tile knows of when planning without a pixel
// limit: the merges the greedy start and the swaps weigh first.
constexpr size_t NearestCount = 24;

// Two tiles a plan weighs merging into each other, and their cell error.
struct NeighbourPair {
    int32_t A = 0;
    int32_t B = 0;
    int64_t Cell = 0;  // CellError(A, B)
};

// What merging A into B and B into A cost, where already known.
struct PairPrices {
    int64_t AToB = 0;
    int64_t BToA = 0;
};

// Each tile's neighbours: the tiles that merges of it, and into it, are
// weighed against first. Each way of each pair is priced (MergeDamage) only
// when first asked for, then kept: the seams cost as much as the rest of a
// price, and most ways are never asked for, because their lower bound (the
// cells times the cell error) already rules them out. Each list is ordered
// by that bound, least first, so a caller after the cheapest neighbours may
// stop at the first bound above the best price found. Not for use by two
// threads at once (the prices are filled in as asked).
class NeighbourLists {
public:
    // Every pair goes into both tiles' lists; a pair must not be given twice.
    // `prices` is empty, or holds both prices of each pair (whose Cell is
    // then not read).
    NeighbourLists(const TileCatalog& catalog, std::vector<NeighbourPair> pairs, std::vector<PairPrices> prices = {});

    // The entries of `t`'s list are First(t) to End(t).
    size_t First(int32_t t) const { return start_[size_t(t)]; }
    size_t End(int32_t t) const { return start_[size_t(t) + 1]; }
    int32_t Tile(size_t e) const { return entries_[e].Tile; }
    // At most its price; never less than the entry before it in its list.
    int64_t Low(size_t e) const { return entries_[e].Low; }
    // The damage of merging the list's owner `t` into Tile(e), for e in
    // First(t) to End(t).
    int64_t Price(int32_t t, size_t e) const;
    // The same two for merging Tile(e) into the list's owner.
    int64_t BackLow(size_t e) const { return entries_[entries_[e].Mirror].Low; }
    int64_t BackPrice(size_t e) const { return Price(entries_[e].Tile, entries_[e].Mirror); }

    // Asks the memory for what pricing `t`'s list reads first: its entries,
    // its pixels and its seams. Tiles met in a random order each cost a few
    // waits for the memory; asked for together, the waits overlap.
    void Warm(int32_t t) const;

    // MergeDamage(t, s), from the list of `t` when `s` is in it (its price
    // is then found once for every caller).
    int64_t Damage(int32_t t, int32_t s) const {
        for (size_t e = First(t); e < End(t); ++e)
            if (entries_[e].Tile == s)
                return Price(t, e);
        return MergeDamage(catalog_, t, s);
    }

private:
    struct Entry {
        int32_t Tile = 0;
        uint32_t Mirror = 0;  // the entry of the same pair in Tile's list
        int64_t Low = 0;
        mutable int64_t Price = -1;
    };
    const TileCatalog& catalog_;
    std::vector<size_t> start_;
    std::vector<Entry> entries_;
};

// Every tile's neighbours within `radius` pixels, from the candidate search,
// priced both ways at once; pairs the rules forbid are left out.
NeighbourLists FindNeighbourhoods(const TileCatalog& catalog, int32_t radius, const ProgressHook& progress);

// A plan's pixel limit, and which tiles' neighbour lists are the whole
// answer under it.
struct PixelLimit {
    int32_t MaxPixels = 0;  // 0: no limit
    // Per tile: 1 when its list holds every tile within MaxPixels that it
    // may merge with, so that no survivor beyond the list need be searched.
    std::vector<uint8_t> Complete;
};

// Each tile's nearest few by CellError among the tiles within `maxPixels`
// pixels of it (exactly), with `limit` saying whose lists hold every such
// tile; pairs the rules forbid are left out. Where few tiles agree on a
// block of pixels (near-duplicates of a few bases) the near pairs are found
// as by FindNeighbourhoods; a tile among thousands that agree (textured
// ground, where a tile may be within the limit of most others) walks the
// tiles in the order of the first pivot instead, as far as the pivots'
// bound allows. Memory linear in the tiles, however many pairs are near.
NeighbourLists FindLimitedNeighbourhoods(const TileCatalog& catalog, const Pivots& pivots, int32_t maxPixels,
                                         PixelLimit& limit, const ProgressHook& progress);

// Each tile's `count` nearest tiles by CellError, approximately: tiles that
// share a quarter of their rows exactly are compared, then the tiles are
// split again and again across their summaries by seeded random
// hyperplanes, every pair in a final group is compared, and then each tile
// meets the neighbours of its neighbours. The lists then go both ways (a
// tile is in the list of each tile in its own), at most twice `count` long.
// Costs about n log n summary steps and a few hundred comparisons per
// tile, whatever the map; pairs the rules forbid are left out. The same
// catalog always gives the same lists.
NeighbourLists FindNearestTiles(const TileCatalog& catalog, const TileSummaries& summaries, size_t count,
                                const ProgressHook& progress);

}  // namespace quarvel::planning
