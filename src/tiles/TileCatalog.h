#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/ColorDistance.h"
#include "tiles/TEditingState.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quarvel {

// Column and row of a cell of the grid.
struct CellPosition {
    int32_t Column = 0;
    int32_t Row = 0;
    friend bool operator==(const CellPosition& a, const CellPosition& b) {
        return a.Column == b.Column && a.Row == b.Row;
    }
};

// The distinct tiles of a map as the merge assistant sees them: a copy of
// their pixels, how many cells use each, where each is first used (row-major
// scan), and the colour distances of the map's palette. Built once from a
// cut and ordered state; every later question (candidates, plans, reports)
// reads only this, so the editor may go on changing its state meanwhile.
struct TileCatalog {
    int32_t TileSize = 0;
    int32_t TileCount = 0;
    int32_t TileArea = 0;  // pixels per tile
    std::vector<uint8_t> Pixels;     // TileCount tiles back to back, in the store's layout
    std::vector<int64_t> Uses;       // cells per tile
    std::vector<CellPosition> FirstCell;
    ColorDistanceTable Distances;

    const uint8_t* Tile(int32_t tile) const { return Pixels.data() + size_t(tile) * size_t(TileArea); }
};

// Copies the used tiles of `state` (cut, normally ordered by use) with the
// colours of `palette`. Linear in cells and tile pixels.
TileCatalog MakeTileCatalog(const TEditingState& state, const TPalette& palette);

// Positions where tiles `a` and `b` (`area` bytes each) differ.
inline int32_t CountDifferingPixels(const uint8_t* a, const uint8_t* b, int32_t area) {
    int32_t count = 0;
    int32_t i = 0;
    for (; i + 8 <= area; i += 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        // One bit per differing byte, gathered into the low bit of each byte.
        uint64_t x = wa ^ wb;
        x |= x >> 4;
        x |= x >> 2;
        x |= x >> 1;
        count += __builtin_popcountll(x & 0x0101010101010101ull);
    }
    for (; i < area; ++i)
        count += a[i] != b[i];
    return count;
}

// The perceptual change between two tiles: the sum of the colour distances
// at the positions where they differ.
inline int64_t TileError(const ColorDistanceTable& distances, const uint8_t* a, const uint8_t* b, int32_t area) {
    int64_t sum = 0;
    for (int32_t i = 0; i < area; ++i)
        sum += distances(a[i], b[i]);
    return sum;
}

// The same, but gives up as soon as the sum exceeds `bound` and then returns
// some value above it: cheap for the many pairs that are far apart.
inline int64_t TileErrorUpTo(const ColorDistanceTable& distances, const uint8_t* a, const uint8_t* b, int32_t area,
                             int64_t bound) {
    int64_t sum = 0;
    for (int32_t i = 0; i < area; i += 8) {
        const int32_t end = i + 8 < area ? i + 8 : area;
        for (int32_t j = i; j < end; ++j)
            sum += distances(a[j], b[j]);
        if (sum > bound)
            return sum;
    }
    return sum;
}

}  // namespace quarvel
