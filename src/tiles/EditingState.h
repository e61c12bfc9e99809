#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel {

// The document being edited: the tile grid and the tile store cut from the map
// picture, and the two selections. Whoever edits owns one of these and passes
// it explicitly; how it is shown (zooms, modes, colours) and the pen are the
// editor's, not the tiles'.
//
// TileMap holds MapTilesX * MapTilesY tile numbers, row-major. Tiles holds
// TileCapacity slots of TileSize * TileSize palette indices, back to back; an
// empty vector stands for a store that was never allocated.
struct EditingState {
    int32_t TileSize = 0;
    std::vector<uint16_t> TileMap;
    int32_t MapTilesX = 0;
    int32_t MapTilesY = 0;
    std::vector<uint8_t> Tiles;
    int32_t TileCount = 0;
    int32_t TileCapacity = 0;
    int32_t TileA = 0;
    int32_t TileB = 0;
};

// The values the editor starts with once its window exists: 16-pixel tiles,
// no grid, no store, both selections 0.
void SetStartDefaults(EditingState& state);

// Bytes per tile for the current TileSize.
inline int32_t TileBytes(const EditingState& state) { return state.TileSize * state.TileSize; }

// The slot of `tile` in the store, or nullptr when it lies outside the store
// (negative, at or beyond TileCapacity, or no store yet). Every reader and
// writer of a slot goes through this, so none can leave the store.
const uint8_t* TileSlot(const EditingState& state, int32_t tile);
uint8_t* TileSlot(EditingState& state, int32_t tile);

// A copy of slot `tile`'s pixels, or an empty vector when the slot lies
// outside the store.
std::vector<uint8_t> CopyOfTileSlot(const EditingState& state, int32_t tile);

// The first used tile (0..TileCount-1) whose pixels equal `pixels`, or -1
// (also when `pixels` is not one tile's size). Linear in the store.
int32_t FindTileByPixels(const EditingState& state, const std::vector<uint8_t>& pixels);

// Number of cells of the grid that use each tile 0..TileCount-1.
std::vector<int32_t> CountTileUses(const EditingState& state);

}  // namespace quarvel
