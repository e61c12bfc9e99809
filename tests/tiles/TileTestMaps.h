#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quarvel::test {

// The pixels of a made-up tile: its first four bytes spell `id`, the rest is a
// fixed pattern, so different ids always give different tiles.
inline std::vector<uint8_t> TileContent(int32_t id, int32_t tileSize) {
    std::vector<uint8_t> bytes(size_t(tileSize) * size_t(tileSize));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(id) >> (8 * i));
    return bytes;
}

inline void PutTile(TIndexedImage& map, int32_t column, int32_t row, const std::vector<uint8_t>& tile,
                    int32_t tileSize) {
    for (int32_t y = 0; y < tileSize; ++y)
        std::memcpy(map.PixelRow(row * tileSize + y) + size_t(column) * size_t(tileSize),
                    tile.data() + size_t(y) * size_t(tileSize), size_t(tileSize));
}

// A map of cellsX x cellsY cells whose cell i shows TileContent(ids[i]); the
// optional strips on the right and at the bottom are filled with `stripIndex`.
inline TIndexedImage MapOfTiles(int32_t tileSize, int32_t cellsX, int32_t cellsY, const std::vector<int32_t>& ids,
                                int32_t extraWidth = 0, int32_t extraHeight = 0, uint8_t stripIndex = 0) {
    TIndexedImage map;
    map.Resize(cellsX * tileSize + extraWidth, cellsY * tileSize + extraHeight);
    std::memset(map.Pixels(), stripIndex, size_t(map.Width()) * size_t(map.Height()));
    for (int32_t row = 0; row < cellsY; ++row)
        for (int32_t column = 0; column < cellsX; ++column)
            PutTile(map, column, row, TileContent(ids[size_t(row * cellsX + column)], tileSize), tileSize);
    return map;
}

inline std::vector<uint8_t> SlotBytes(const EditingState& state, int32_t tile) {
    const uint8_t* slot = TileSlot(state, tile);
    return slot ? std::vector<uint8_t>(slot, slot + TileBytes(state)) : std::vector<uint8_t>();
}

inline std::vector<uint8_t> PictureBytes(const TIndexedImage& map) {
    return std::vector<uint8_t>(map.Pixels(), map.Pixels() + size_t(map.Width()) * size_t(map.Height()));
}

inline EditingState StateWithTileSize(int32_t tileSize) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = tileSize;
    return state;
}

}  // namespace quarvel::test
