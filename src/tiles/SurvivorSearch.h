#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"
#include "tiles/TileSummaries.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The pieces the merge planner is built from: the search for the survivors
// nearest to a tile, shared by the greedy start and the swaps.
namespace quarvel::planning {

// Stands for "no survivor reachable" (also a merge the rules forbid): far
// above any real damage, yet small enough that sums of a few of them stay in range.
constexpr int64_t Unreachable = ForbiddenDamage;

// How many reference tiles bound the errors from below.
constexpr int32_t PivotCount = 8;

// How many nearest tiles each tile knows of when planning without a pixel
// limit: the merges the greedy start and the swaps weigh first.
constexpr size_t NearestCount = 24;

// A survivor found for a tile, with the damage of merging the tile into it
// (all its cells, seams included).
struct Hit {
    int32_t Tile = -1;
    int64_t Error = Unreachable;
};

// The order of preference among survivors of one tile: least error, then the
// more used, then the lower number.
inline bool Prefer(const TileCatalog& catalog, const Hit& x, const Hit& y) {
    if (x.Tile < 0 || y.Tile < 0)
        return y.Tile < 0 && x.Tile >= 0;
    if (x.Error != y.Error)
        return x.Error < y.Error;
    const int64_t ux = catalog.Uses[size_t(x.Tile)];
    const int64_t uy = catalog.Uses[size_t(y.Tile)];
    return ux != uy ? ux > uy : catalog.Number(x.Tile) < catalog.Number(y.Tile);
}

// Keeps the `capacity` (at most MostHits) preferred hits seen so far, best
// first. The hits live in the object: one is made for every tile a plan
// searches, far too often to ask the heap each time.
class BestHits {
public:
    static constexpr size_t MostHits = 2;

    BestHits(const TileCatalog& catalog, int32_t capacity)
        : catalog_(catalog), capacity_(std::min(size_t(capacity), MostHits)) {}

    // Errors above this cannot enter any more.
    int64_t Bound() const { return size_ < capacity_ ? Unreachable : hits_[size_ - 1].Error; }

    // A tile offered twice (found among the neighbours and again by the
    // wider search) counts once.
    void Offer(const Hit& hit) {
        if (hit.Error >= Unreachable || hit.Error > Bound())
            return;
        for (size_t i = 0; i < size_; ++i)
            if (hits_[i].Tile == hit.Tile)
                return;
        size_t at = 0;
        while (at < size_ && !Prefer(catalog_, hit, hits_[at]))
            ++at;
        if (at >= capacity_)
            return;
        size_ = std::min(size_ + 1, capacity_);
        for (size_t i = size_ - 1; i > at; --i)
            hits_[i] = hits_[i - 1];
        hits_[at] = hit;
    }

    Hit At(size_t i) const { return i < size_ ? hits_[i] : Hit{}; }

private:
    const TileCatalog& catalog_;
    size_t capacity_;
    size_t size_ = 0;
    Hit hits_[MostHits];
};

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

// The survivors of a finished start, each with its errors to the pivots and
// its pixels beside it, in the order of the first pivot: a search across
// them for the nearest within a pixel limit reads memory in order, where
// one through SurvivorSearch would fetch each survivor's from anywhere. The
// pivots' bound rules out too few survivors under a limit on textured
// ground for that to be a small part of the search.
class SurvivorsInOrder {
public:
    SurvivorsInOrder(const TileCatalog& catalog, const Pivots& pivots, const std::vector<int32_t>& survivors);

    // Offers to `hits` every survivor other than `tile` within `maxPixels`
    // of it whose damage may enter, exactly: the walk outwards from the
    // tile's place stops where the first pivot's bound passes hits.Bound().
    void OfferWithin(int32_t tile, int32_t maxPixels, BestHits& hits) const;

private:
    const TileCatalog& catalog_;
    const Pivots& pivots_;
    std::vector<int32_t> tiles_;
    std::vector<int32_t> errors_;  // Count() a survivor
    std::vector<uint8_t> pixels_;  // TileArea a survivor, as drawn
};

// The damage of merging `t` into `s` when it is at most `bound`, otherwise
// some value above `bound` (Unreachable for a merge the rules forbid). The
// pivots' bound, times the cells, skips most far pairs without reading them.
int64_t DamageUpTo(const TileCatalog& catalog, const Pivots& pivots, int32_t t, int32_t s, int64_t bound);

// The current survivors, searchable for those nearest to any tile. The
// neighbourhood gives a first answer at once; the survivors are also kept
// sorted by their error to the first pivot, and an exact search walks
// outwards from the tile's own place there, stopping where the pivots' bound
// passes the best errors found. With a pixel limit only survivors within it
// are found, and a tile whose list is complete under it is answered by its
// neighbourhood alone.
class SurvivorSearch {
public:
    SurvivorSearch(const TileCatalog& catalog, const Pivots& pivots, const PixelLimit& limit,
                   const NeighbourLists& neighbours)
        : catalog_(catalog), pivots_(pivots), limit_(limit), neighbours_(neighbours),
          alive_(size_t(catalog.TileCount), false), stamp_(size_t(catalog.TileCount), 0) {}

    void Reset(const std::vector<int32_t>& survivors);

    bool IsSurvivor(int32_t t) const { return alive_[size_t(t)]; }

    void Remove(int32_t s);
    void Insert(int32_t s);

    // The preferred survivors of `tile` among its neighbours, skipping `exclude`.
    void NearestNeighbours(int32_t tile, int32_t exclude, BestHits& hits) const;

    // The preferred survivors of `tile` among all survivors, skipping
    // `exclude`; beyond the neighbours only those with errors up to `cap`.
    void Nearest(int32_t tile, int32_t exclude, BestHits& hits, int64_t cap = Unreachable) const;

    // The preferred survivors of `tile` among its neighbours and the
    // survivors that `survivorOf(neighbour)` names for them, skipping
    // `exclude`: the survivors a tile is likely to go to, found without a
    // search across the map. Costs a damage per distinct survivor named.
    template <typename SurvivorOf>
    void NearestNearby(int32_t tile, int32_t exclude, BestHits& hits, SurvivorOf&& survivorOf) const {
        NearestNeighbours(tile, exclude, hits);
        if (NeighboursSuffice(tile))
            return;
        // The neighbours themselves were weighed just now (those left
        // unpriced cannot enter), and each survivor named counts once.
        const uint32_t clock = NextStamp();
        for (size_t e = neighbours_.First(tile); e < neighbours_.End(tile); ++e)
            stamp_[size_t(neighbours_.Tile(e))] = clock;
        for (size_t e = neighbours_.First(tile); e < neighbours_.End(tile); ++e) {
            const int32_t s = survivorOf(neighbours_.Tile(e));
            if (s < 0 || s == exclude || s == tile || !alive_[size_t(s)] || stamp_[size_t(s)] == clock)
                continue;
            stamp_[size_t(s)] = clock;
            const int64_t bound = hits.Bound();
            const int64_t error = DamageUpTo(catalog_, pivots_, tile, s, bound);
            if (error <= bound && Within(tile, s))
                hits.Offer({s, error});
        }
    }

    const NeighbourLists& Neighbours() const { return neighbours_; }

private:
    void Rebuild();

    // Whether the neighbours of `tile` hold every survivor it may go to.
    bool NeighboursSuffice(int32_t tile) const {
        return limit_.MaxPixels > 0 && limit_.Complete[size_t(tile)] != 0;
    }

    // Whether the pixel limit lets `tile` go to `s`.
    bool Within(int32_t tile, int32_t s) const {
        return limit_.MaxPixels == 0 || FewestDifferingPixels(catalog_, tile, s) <= limit_.MaxPixels;
    }

    const TileCatalog& catalog_;
    const Pivots& pivots_;
    const PixelLimit& limit_;
    const NeighbourLists& neighbours_;
    std::vector<bool> alive_;
    std::vector<int32_t> sorted_;
    size_t dead_ = 0;
    // NearestNearby's marks of the tiles met, one clock value per call.
    uint32_t NextStamp() const {
        if (++clock_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            clock_ = 1;
        }
        return clock_;
    }
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t clock_ = 0;
};

}  // namespace quarvel::planning
