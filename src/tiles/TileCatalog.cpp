#include "tiles/TileCatalog.h"

namespace quarvel {

TileCatalog MakeTileCatalog(const TEditingState& state, const TPalette& palette) {
    TileCatalog catalog;
    catalog.TileSize = state.TileSize;
    catalog.TileCount = state.TileCount > 0 && state.TileSize > 0 ? state.TileCount : 0;
    catalog.TileArea = state.TileSize * state.TileSize;
    catalog.Distances = ColorDistanceTable(palette);
    const size_t count = size_t(catalog.TileCount);
    catalog.Pixels.resize(count * size_t(catalog.TileArea));
    for (int32_t tile = 0; tile < catalog.TileCount; ++tile) {
        const uint8_t* slot = TileSlot(state, tile);
        if (slot != nullptr)
            std::memcpy(catalog.Pixels.data() + size_t(tile) * size_t(catalog.TileArea), slot,
                        size_t(catalog.TileArea));
    }
    catalog.Uses.assign(count, 0);
    catalog.FirstCell.assign(count, CellPosition{-1, -1});
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t tile = state.TileMap[cell];
        if (tile >= count)
            continue;
        if (catalog.Uses[tile]++ == 0)
            catalog.FirstCell[tile] = CellPosition{int32_t(cell % size_t(state.MapTilesX)),
                                                   int32_t(cell / size_t(state.MapTilesX))};
    }
    return catalog;
}

}  // namespace quarvel
