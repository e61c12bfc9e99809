#include "tiles/TileMeasure.h"

#include "tiles/TileCatalog.h"

#include <cstdlib>

namespace quarvel {
namespace {

// Weights of the shape measure, in units of the colour error (see the README).
constexpr int64_t EdgeHalves = 2;   // in halves: each changed in-tile contrast counts in full
constexpr int64_t DetailWeight = 1; // the change of the tile's total contrast
constexpr int64_t SeamWeight = 2;   // each changed contrast across a cell border

int64_t EdgeTerm(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound) {
    const size_t length = size_t(catalog.TileArea) * 2;
    const uint16_t* a = catalog.Contrast.data() + size_t(t) * length;
    const uint16_t* b = catalog.Contrast.data() + size_t(s) * length;
    int64_t sum = 0;
    for (size_t i = 0; i < length; i += 16) {
        const size_t end = i + 16 < length ? i + 16 : length;
        for (size_t j = i; j < end; ++j)
            sum += std::abs(int32_t(a[j]) - int32_t(b[j]));
        if (sum * EdgeHalves / 2 > bound)
            break;
    }
    return sum * EdgeHalves / 2;
}

}  // namespace

const char* MeasureName(DamageMeasure measure) { return measure == DamageMeasure::Color ? "color" : "shape"; }

std::optional<DamageMeasure> MeasureFromName(const std::string& name) {
    if (name == "color")
        return DamageMeasure::Color;
    if (name == "shape")
        return DamageMeasure::Shape;
    return std::nullopt;
}

int64_t CellErrorUpTo(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound) {
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s);
    const int32_t area = catalog.TileArea;
    int64_t sum = 0;
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    if (shape)
        sum += DetailWeight * std::abs(catalog.Detail[size_t(t)] - catalog.Detail[size_t(s)]);
    const ColorDistanceTable& costs = catalog.PixelCosts;
    for (int32_t i = 0; i < area && sum <= bound; i += 8) {
        const int32_t end = i + 8 < area ? i + 8 : area;
        for (int32_t j = i; j < end; ++j)
            sum += costs(a[j], b[j]);
    }
    if (shape && sum <= bound)
        sum += EdgeTerm(catalog, t, s, bound - sum);
    return sum;
}

int64_t CellError(const TileCatalog& catalog, int32_t t, int32_t s) {
    return CellErrorUpTo(catalog, t, s, ForbiddenDamage);
}

bool MayMerge(const TileCatalog& catalog, int32_t t, int32_t s) {
    if (catalog.Transparent < 0)
        return true;
    const uint64_t* a = catalog.TransparentMasks.data() + size_t(t) * size_t(catalog.MaskWords);
    const uint64_t* b = catalog.TransparentMasks.data() + size_t(s) * size_t(catalog.MaskWords);
    for (int32_t w = 0; w < catalog.MaskWords; ++w)
        if (a[w] != b[w])
            return false;
    return true;
}

int64_t SeamDamage(const TileCatalog& catalog, int32_t t, int32_t s) {
    if (catalog.Measure != DamageMeasure::Shape)
        return 0;
    const int32_t size = catalog.TileSize;
    const int32_t last = size - 1;
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s);
    const size_t base = size_t(t) * size_t(4 * size);
    int64_t sum = 0;
    for (int32_t k = 0; k < 4 * size; ++k) {
        const int32_t i = k % size;
        const int32_t side = k / size;
        const int32_t inside = side == 0 ? i : side == 1 ? last * size + i : side == 2 ? i * size : i * size + last;
        const uint8_t was = a[inside];
        const uint8_t now = b[inside];
        if (was == now)
            continue;
        for (uint32_t e = catalog.SeamStart[base + size_t(k)]; e < catalog.SeamStart[base + size_t(k) + 1]; ++e) {
            const uint8_t q = uint8_t(catalog.SeamEntries[e] >> 24);
            const int64_t cells = catalog.SeamEntries[e] & 0xFFFFFF;
            sum += cells * std::abs(int32_t(catalog.Distances(now, q)) - int32_t(catalog.Distances(was, q)));
        }
    }
    return SeamWeight * sum;
}

int64_t MergeDamage(const TileCatalog& catalog, int32_t t, int32_t s) {
    if (!MayMerge(catalog, t, s))
        return ForbiddenDamage;
    return catalog.Uses[size_t(t)] * CellError(catalog, t, s) + SeamDamage(catalog, t, s);
}

}  // namespace quarvel
