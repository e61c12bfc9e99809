/*
 * Checks the tile size, then slices and numbers the tiles in a local state, whose grid and store
 * AdoptCut can move into a live one without copying.
 */
#include "tiles/CutMap.h"

#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"

#include <string>
#include <utility>

namespace quarvel {

void CheckTileSize(int32_t tileSize) {
    if (!IsTileSize(tileSize))
        throw QuarvelError("Tiles are 8 or 16 pixels wide, not " + std::to_string(tileSize) + ".");
}

EditingState CutMap(const TIndexedImage& map, int32_t tileSize) {
    CheckTileSize(tileSize);
    EditingState cut;
    // Set before slicing, because SliceMap is given the size only through the state.
    cut.TileSize = tileSize;
    SliceMap(cut, map);
    SortTilesByUse(cut);
    return cut;
}

void AdoptCut(EditingState& state, EditingState&& cut) noexcept {
    state.TileSize = cut.TileSize;
    state.TileMap = std::move(cut.TileMap);
    state.MapTilesX = cut.MapTilesX;
    state.MapTilesY = cut.MapTilesY;
    state.Tiles = std::move(cut.Tiles);
    state.TileCount = cut.TileCount;
    state.TileCapacity = cut.TileCapacity;
}

}  // namespace quarvel
