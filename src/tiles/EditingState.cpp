/*
 * Resets the editing state and gives bounds-checked access to its tile store, with copying and
 * pixel search both built on TileSlot and its null result.
 */
#include "tiles/EditingState.h"

#include <cstring>

namespace quarvel {

void SetStartDefaults(EditingState& state) {
    state.TileSize = 16;
    state.TileMap.clear();
    state.MapTilesX = 0;
    state.MapTilesY = 0;
    state.Tiles.clear();
    state.TileCount = 0;
    state.TileCapacity = 0;
    state.TileA = 0;
    state.TileB = 0;
}

const uint8_t* TileSlot(const EditingState& state, int32_t tile) {
    const int64_t bytes = TileBytes(state);
    if (tile < 0 || tile >= state.TileCapacity || bytes <= 0)
        return nullptr;
    // Widened to 64 bits before multiplying, so a large tile number cannot overflow. With 16-pixel
    // tiles, tile 2 ends at 3 * 256 = 768, so Tiles must hold at least 768 bytes whatever
    // TileCapacity says.
    const uint64_t end = (uint64_t(tile) + 1) * uint64_t(bytes);
    if (end > state.Tiles.size())
        return nullptr;
    return state.Tiles.data() + uint64_t(tile) * uint64_t(bytes);
}

uint8_t* TileSlot(EditingState& state, int32_t tile) {
    return const_cast<uint8_t*>(TileSlot(static_cast<const EditingState&>(state), tile));
}

std::vector<uint8_t> CopyOfTileSlot(const EditingState& state, int32_t tile) {
    const uint8_t* slot = TileSlot(state, tile);
    if (slot == nullptr)
        return {};
    return std::vector<uint8_t>(slot, slot + TileBytes(state));
}

int32_t FindTileByPixels(const EditingState& state, const std::vector<uint8_t>& pixels) {
    // With a TileSize of 0 an empty vector would pass the size test, so it is turned away first.
    if (pixels.empty() || pixels.size() != size_t(TileBytes(state)))
        return -1;
    for (int32_t tile = 0; tile < state.TileCount; ++tile) {
        const uint8_t* slot = TileSlot(state, tile);
        if (slot != nullptr && std::memcmp(slot, pixels.data(), pixels.size()) == 0)
            return tile;
    }
    return -1;
}

std::vector<int32_t> CountTileUses(const EditingState& state) {
    // A negative TileCount counts as 0; cast to size_t it would ask for a huge vector.
    std::vector<int32_t> uses(size_t(state.TileCount > 0 ? state.TileCount : 0), 0);
    for (uint16_t entry : state.TileMap)
        if (entry < uses.size())
            ++uses[entry];
    return uses;
}

}  // namespace quarvel
