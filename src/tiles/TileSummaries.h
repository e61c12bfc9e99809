#pragma once

#include "tiles/TileCatalog.h"

#include <cstdint>
#include <vector>

namespace quarvel::planning {

// A few numbers per tile that bound CellError from below without reading the
// pixels: per block of the tile the sums of the OKLab coordinates and, under
// the shape measure, of the contrasts, and the tile's total contrast. A
// pixel's colour distance is at least the length of its OKLab difference,
// and the sum of lengths at least the length of the sum, so the distance
// between two blocks' sums bounds their colour error; the edge term is at
// least the change of each block's contrast, the detail term is the change
// of the total. Tiles whose bound already exceeds the best error found are
// never compared.
class TileSummaries {
public:
    explicit TileSummaries(const TileCatalog& catalog);

    // A lower bound on CellError(t, s): Distance(t, s) less Slack().
    int64_t LowerBound(int32_t t, int32_t s) const { return int64_t(Distance(t, s)) - slack_; }
    // The same for a caller that asks only whether it exceeds `bound`: with
    // flips it stops at the first orientation whose bound does not, and
    // returns that.
    int64_t LowerBound(int32_t t, int32_t s, int64_t bound) const;

    // The distance between the summaries of `t` and `s`: a metric of its own,
    // so a tree of vantage points can search by it. With flips (the catalog's
    // tiles then being classes) the least over the four orientations of `s`:
    // still a bound, but no longer quite a metric.
    float Distance(int32_t t, int32_t s) const;

    // Distance(tiles[i], tiles[j]) of the drawn orientations into
    // out[i * count + j] for every i < j: the same numbers, the calls and
    // the reads of each vector shared by a whole group.
    void GroupDistances(const int32_t* tiles, size_t count, float* out) const;

    // The dot product of each of tiles[0, count) as drawn with `direction`
    // (Length numbers) into out[0, count): eight sums side by side over the
    // vector, added pairwise at the end, the same floats on every machine.
    void Project(const int32_t* tiles, size_t count, const float* direction, float* out) const;

    // How far the bound may exceed the error: the rounding of each pixel's
    // distance and of the sums here.
    int64_t Slack() const { return slack_; }

    // The tile in Side x Side blocks (per orientation, with flips): the
    // blocks' OKLab L sums, then their a sums, their b sums, and the sums of
    // the contrasts of their pixels with their right and lower neighbours.
    static constexpr int32_t Side = 4;
    static constexpr int32_t Blocks = Side * Side;
    static constexpr int32_t Length = Blocks * 4;

    // The block sums of `t` as drawn, as one vector of Length numbers: tiles
    // near by CellError lie near here too, so splitting this space groups
    // them. With flips only the drawn orientation: a tile near another only
    // once mirrored is not near it here.
    const float* Vector(int32_t t) const { return quarters_.data() + size_t(t) * size_t(ways_) * Length; }

private:
    float DistanceAs(int32_t t, int32_t s, int32_t how) const;

    int32_t ways_ = 1;           // orientations summarised per tile
    std::vector<float> detail_;  // per tile the total contrast
    std::vector<float> quarters_;
    int64_t slack_ = 0;
};

}  // namespace quarvel::planning
