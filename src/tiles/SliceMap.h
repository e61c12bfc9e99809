#pragma once

#include "imaging/QuarvelError.h"
#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>

namespace quarvel {

// The most distinct tiles a 16-bit grid entry can number.
constexpr int64_t MaxDistinctTiles = 65536;

// A map with more distinct tiles than the grid can number.
class TileLimitError : public QuarvelError {
public:
    TileLimitError(int64_t distinctTiles, int32_t tileSize);
    int64_t DistinctTiles() const { return distinct_; }

private:
    int64_t distinct_;
};

// Cuts `map` into TileSize x TileSize cells, numbers the distinct tiles in the
// order of their first appearance in the row-major scan and rebuilds TileMap,
// MapTilesX, MapTilesY, Tiles, TileCount and TileCapacity (blocks of 1024, the
// first block zeroed). Linear in the picture. Throws TileLimitError before
// anything is changed when the map has more than 65536 distinct tiles.
void SliceMap(EditingState& state, const TIndexedImage& map);

}  // namespace quarvel
