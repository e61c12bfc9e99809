#include "tiles/SurvivorSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace quarvel::planning {

namespace {

// Whether tiles `a` and `b` (`area` bytes each) differ in at most `most`
// positions, giving up as soon as they differ in more.
bool DifferAtMost(const uint8_t* a, const uint8_t* b, int32_t area, int32_t most) {
    int32_t count = 0;
    int32_t i = 0;
    // The count may pass `most` by up to eight before the loop stops, which cannot change the
    // answer as it never falls. The second loop takes the tail: an area of 25 leaves one byte.
    for (; i + 8 <= area && count <= most; i += 8)
        count += CountDifferingBytes8(a + i, b + i);
    for (; i < area && count <= most; ++i)
        count += a[i] != b[i];
    return count <= most;
}

}  // namespace

SurvivorsInOrder::SurvivorsInOrder(const TileCatalog& catalog, const Pivots& pivots,
                                   const std::vector<int32_t>& survivors)
    : catalog_(catalog), pivots_(pivots), tiles_(survivors) {
    std::sort(tiles_.begin(), tiles_.end(), [&](int32_t x, int32_t y) {
        return std::make_pair(pivots.First(x), x) < std::make_pair(pivots.First(y), y);
    });
    const size_t count = size_t(pivots.Count());
    const size_t area = size_t(catalog.TileArea);
    keys_.resize(tiles_.size());
    pixels_.resize(tiles_.size() * area);
    // The last block is filled out with survivors too far from any tile.
    lanes_.assign((tiles_.size() + 3) / 4 * count * 4, std::numeric_limits<float>::max());
    for (size_t i = 0; i < tiles_.size(); ++i) {
        keys_[i] = pivots.First(tiles_[i]);
        std::copy_n(catalog.Tile(tiles_[i]), area, pixels_.begin() + std::ptrdiff_t(i * area));
        for (size_t p = 0; p < count; ++p)
            lanes_[((i / 4) * count + p) * 4 + i % 4] = float(pivots.Errors(tiles_[i])[p]);
    }
}

unsigned SurvivorsInOrder::MayBeWithin(size_t b, const float* own, float most) const {
    const size_t count = size_t(pivots_.Count());
    const float* lanes = lanes_.data() + b * count * 4;
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 largest = _mm_setzero_ps();
    for (size_t p = 0; p < count; ++p)
        largest = _mm_max_ps(largest, _mm_andnot_ps(sign, _mm_sub_ps(_mm_loadu_ps(lanes + 4 * p), _mm_set1_ps(own[p]))));
    return unsigned(_mm_movemask_ps(_mm_cmple_ps(largest, _mm_set1_ps(most))));
#else
    unsigned bits = 0;
    for (size_t k = 0; k < 4; ++k) {
        float largest = 0;
        for (size_t p = 0; p < count; ++p)
            largest = std::max(largest, std::fabs(lanes[4 * p + k] - own[p]));
        bits |= largest <= most ? 1u << k : 0u;
    }
    return bits;
#endif
}

void SurvivorsInOrder::OfferWithin(int32_t tile, int32_t maxPixels, BestHits& hits) const {
    const int64_t uses = catalog_.Uses[size_t(tile)];
    const size_t count = size_t(pivots_.Count());
    if (uses <= 0 || count == 0)
        return;
    const int32_t area = catalog_.TileArea;
    const int32_t* own = pivots_.Errors(tile);
    // A flip of both tiles keeps the pixels they differ in: the tile's
    // orientations are compared with each survivor as it is drawn.
    const int32_t ways = catalog_.Flips ? 4 : 1;
    const auto within = [&](size_t i) {
        for (int32_t how = 0; how < ways; ++how)
            if (DifferAtMost(catalog_.Tile(tile, Orientation(how)), pixels_.data() + i * size_t(area), area, maxPixels))
                return true;
        return false;
    };
    const int64_t slack = Pivots::Slack(catalog_);
    const auto key = [&](size_t i) { return int64_t(keys_[i]); };
    // Survivors are screened four at a time, by their errors as floats
    // under the bound as it stands when their block is reached: the bound
    // only falls, so the screen lets through all that may still enter.
    float ownLanes[PivotCount];
    int32_t largestOwn = 0;
    for (size_t p = 0; p < count; ++p) {
        ownLanes[p] = float(own[p]);
        largestOwn = std::max(largestOwn, own[p]);
    }
    const auto screen = [&](size_t block) {
        const int64_t bound = hits.Bound();
        // The floats' rounding, far below a unit for errors as they are.
        const float most = bound >= Unreachable
                               ? std::numeric_limits<float>::infinity()
                               : float(bound / uses + slack) * (1.0f + 1e-6f) + float(largestOwn) * 1e-6f + 1.0f;
        return MayBeWithin(block, ownLanes, most);
    };
    const auto consider = [&](size_t i) {
        const int32_t s = tiles_[i];
        const int64_t bound = hits.Bound();
        // The screen has passed it by the pivots; the summaries' bound before
        // the pixels rules out nearly all the pivots let through on textured ground.
        if (s == tile || pivots_.Summaries().LowerBound(tile, s, bound / uses) > bound / uses || !within(i))
            return;
        const int64_t error = MergeDamageUpTo(catalog_, tile, s, bound);
        if (error <= bound)
            hits.Offer({s, error});
    };
    const int64_t first = own[0];
    size_t up = size_t(std::lower_bound(tiles_.begin(), tiles_.end(), first,
                                        [&](int32_t x, int64_t k) { return pivots_.First(x) < k; }) -
                       tiles_.begin());
    size_t down = up;
    for (;;) {
        const int64_t bound = hits.Bound();
        const bool upOpen = up < tiles_.size() && (key(up) - first - slack) * uses <= bound;
        const bool downOpen = down > 0 && (first - key(down - 1) - slack) * uses <= bound;
        if (!upOpen && !downOpen)
            return;
        // The rest of the block on the nearer side, each survivor the
        // screen lets through.
        const bool goUp = upOpen && (!downOpen || key(up) - first <= first - key(down - 1));
        if (goUp) {
            const size_t end = std::min(tiles_.size(), (up / 4 + 1) * 4);
            const unsigned passed = screen(up / 4);
            for (; up < end; ++up)
                if ((passed >> (up % 4) & 1u) != 0)
                    consider(up);
        } else {
            const size_t start = (down - 1) / 4 * 4;
            const unsigned passed = screen(start / 4);
            for (; down > start; --down)
                if ((passed >> ((down - 1) % 4) & 1u) != 0)
                    consider(down - 1);
        }
    }
}

int64_t DamageUpTo(const TileCatalog& catalog, const Pivots& pivots, int32_t t, int32_t s, int64_t bound) {
    const int64_t uses = catalog.Uses[size_t(t)];
    // Rounding bound / uses down loses no case: for a bound of 100 and 7 uses it is 14, and an
    // error of 15 already costs 105. A tile without uses is turned away before the division; bound
    // + 1 tells the caller it is over.
    if (uses <= 0 || pivots.LowerBound(t, s, bound / uses) * uses > bound)
        return bound + 1;
    return MergeDamageUpTo(catalog, t, s, bound);
}

// A survivor given twice is listed once, as the list is rebuilt from the flags.
void SurvivorSearch::Reset(const std::vector<int32_t>& survivors) {
    std::fill(alive_.begin(), alive_.end(), false);
    for (int32_t s : survivors)
        alive_[size_t(s)] = true;
    Rebuild();
}

// The entry stays in sorted_, where searches skip it by its flag, until more than half are dead:
// 100 entries are rebuilt at the 51st removal. dead_ goes up on each call, so `s` must be alive.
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
    // A tile removed since the last rebuild still has its entry, so only the flag and the count
    // change; a second entry would offer it twice.
    if (at != sorted_.end() && *at == s) {
        --dead_;
        return;
    }
    sorted_.insert(at, s);
}

void SurvivorSearch::NearestNeighbours(int32_t tile, int32_t exclude, BestHits& hits) const {
    if (tile != exclude && alive_[size_t(tile)])
        hits.Offer({tile, 0});
    for (size_t e = neighbours_.First(tile); e < neighbours_.End(tile); ++e) {
        // Every later neighbour costs at least this much.
        if (neighbours_.Low(e) > hits.Bound())
            break;
        const int32_t s = neighbours_.Tile(e);
        if (s != exclude && alive_[size_t(s)])
            hits.Offer({s, neighbours_.Price(tile, e)});
    }
}

void SurvivorSearch::Nearest(int32_t tile, int32_t exclude, BestHits& hits, int64_t cap) const {
    // The neighbours come first, to lower the bound before the wider walk; `cap` limits that walk
    // but not what the list offers.
    NearestNeighbours(tile, exclude, hits);
    if (NeighboursSuffice(tile))
        return;
    const int64_t uses = catalog_.Uses[size_t(tile)];
    const auto consider = [&](int32_t s) {
        if (s == exclude || s == tile || !alive_[size_t(s)])
            return;
        const int64_t bound = std::min(hits.Bound(), cap);
        // Under a pixel limit a search may meet most survivors: the pixels
        // are read only past the pivots' bound, and the price only within
        // the limit, where the summaries' bound rules out too few to pay.
        if (limit_.MaxPixels > 0 && (pivots_.LowerBound(tile, s) * uses > bound || !Within(tile, s)))
            return;
        const int64_t error = limit_.MaxPixels == 0 ? DamageUpTo(catalog_, pivots_, tile, s, bound)
                              : uses > 0            ? MergeDamageUpTo(catalog_, tile, s, bound)
                                                    : bound + 1;
        if (error <= bound)
            hits.Offer({s, error});
    };
    const int32_t key = pivots_.First(tile);
    // Dead entries keep their place in the order, so they may still steer the walk, though
    // consider passes over them.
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
    // Insert's binary search uses this same order; the two must agree, or it would miss an entry
    // already there.
    std::sort(sorted_.begin(), sorted_.end(), [&](int32_t x, int32_t y) {
        return std::make_pair(pivots_.First(x), x) < std::make_pair(pivots_.First(y), y);
    });
    dead_ = 0;
}

}  // namespace quarvel::planning
