#pragma once

#include "tiles/NeighbourLists.h"
#include "tiles/Pivots.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileMeasure.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The pieces the merge planner is built from: the search for the survivors
// nearest to a tile, shared by the greedy start and the swaps.
namespace quarvel::planning {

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

// The survivors of a finished start, each with its errors to the pivots and
// its pixels beside it, in the order of the first pivot: a search across
// them for the nearest within a pixel limit reads memory in order, where
// one through SurvivorSearch would fetch each survivor's from anywhere. On
// textured ground the first pivot leaves thousands of survivors in reach of
// a tile: they are screened by every pivot four at a time, and the few the
// pivots let through by the summaries' bound before any pixel is read.
class SurvivorsInOrder {
public:
    SurvivorsInOrder(const TileCatalog& catalog, const Pivots& pivots, const std::vector<int32_t>& survivors);

    // Offers to `hits` every survivor other than `tile` within `maxPixels`
    // of it whose damage may enter, exactly: the walk outwards from the
    // tile's place stops where the first pivot's bound passes hits.Bound().
    void OfferWithin(int32_t tile, int32_t maxPixels, BestHits& hits) const;

private:
    // Of the survivors 4 b to 4 b + 3 (fewer in the last block), a bit
    // each for those whose largest error difference from `own` by the
    // pivots may be at most `most`: every one that is, and a few more.
    unsigned MayBeWithin(size_t b, const float* own, float most) const;

    const TileCatalog& catalog_;
    const Pivots& pivots_;
    std::vector<int32_t> tiles_;
    std::vector<int32_t> keys_;    // the error to the first pivot, which orders them
    std::vector<uint8_t> pixels_;  // TileArea a survivor, as drawn
    // The errors to every pivot as floats, four survivors side by side per
    // pivot: most survivors a search meets are ruled out by them, four at a time.
    std::vector<float> lanes_;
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
