#include "tiles/TileSummaries.h"

#include <algorithm>
#include <cmath>

namespace quarvel::planning {

TileSummaries::TileSummaries(const TileCatalog& catalog) {
    const size_t n = size_t(catalog.TileCount);
    const int32_t size = catalog.TileSize;
    // The palette's OKLab coordinates as the distance table scales them.
    float lab[256][3] = {};
    for (size_t i = 0; i < 256; ++i) {
        const OklabColor c = ToOklab(catalog.Palette[i]);
        lab[i][0] = float(1000 * c.L);
        lab[i][1] = float(1000 * c.A);
        lab[i][2] = float(1000 * c.B);
    }
    detail_.assign(n, 0);
    ways_ = catalog.Flips ? 4 : 1;
    quarters_.assign(n * size_t(ways_) * Blocks * 4, 0);
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    for (size_t v = 0; v < n * size_t(ways_); ++v) {
        const size_t t = v / size_t(ways_);
        const Orientation how = Orientation(v % size_t(ways_));
        const uint8_t* p = catalog.Tile(int32_t(t), how);
        float* block = quarters_.data() + v * Blocks * 4;
        const uint16_t* right = shape ? catalog.Contrasts(int32_t(t), how) : nullptr;
        const uint16_t* down = shape ? right + catalog.TileArea : nullptr;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const int32_t i = y * size + x;
                const float* c = lab[p[i]];
                float* b = block + 4 * ((y * Side / size) * Side + x * Side / size);
                for (int32_t k = 0; k < 3; ++k)
                    b[k] += c[k];
                if (shape)
                    b[3] += float(right[i] + down[i]);
            }
        detail_[t] = shape ? float(catalog.Detail[t]) : 0.0f;
    }
    // Half a unit per pixel from the table's rounding, one from the halved
    // edge term, and a margin for the single-precision sums.
    slack_ = catalog.TileArea / 2 + 2 + catalog.TileArea / 8;
}

float TileSummaries::Distance(int32_t t, int32_t s) const {
    float least = DistanceAs(t, s, 0);
    for (int32_t how = 1; how < ways_; ++how)
        least = std::min(least, DistanceAs(t, s, how));
    return least;
}

int64_t TileSummaries::LowerBound(int32_t t, int32_t s, int64_t bound) const {
    int64_t least = int64_t(DistanceAs(t, s, 0)) - slack_;
    for (int32_t how = 1; how < ways_ && least > bound; ++how)
        least = std::min(least, int64_t(DistanceAs(t, s, how)) - slack_);
    return least;
}

float TileSummaries::DistanceAs(int32_t t, int32_t s, int32_t how) const {
    const float* a = quarters_.data() + size_t(t) * size_t(ways_) * Blocks * 4;
    const float* b = quarters_.data() + (size_t(s) * size_t(ways_) + size_t(how)) * Blocks * 4;
    // The detail term in full; the edge term at least block by block.
    float sum = std::fabs(detail_[size_t(t)] - detail_[size_t(s)]);
    for (int32_t q = 0; q < Blocks * 4; q += 4) {
        const float l = a[q] - b[q];
        const float x = a[q + 1] - b[q + 1];
        const float y = a[q + 2] - b[q + 2];
        sum += std::sqrt(l * l + x * x + y * y) + std::fabs(a[q + 3] - b[q + 3]);
    }
    return sum;
}

}  // namespace quarvel::planning
