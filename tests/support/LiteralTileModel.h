/*
 * SliceMap cuts a map image into square cells, stores each distinct one once and records a tile
 * number per cell. SortTilesByUse then renumbers those tiles so that the most used come first,
 * rewriting the map and the store together so that every cell still shows the same pixels. Both
 * work in place on one EditingState, whose TileSize must be set and positive before slicing.
 */
#pragma once

// The slicing and the ordering by use exactly as the editor first did them:
// a linear search of the store for every cell, an exchange sort of the use
// counts and a search of the order table for every cell. Quadratic, and kept
// only as the reference the fast versions must agree with and as the baseline
// they are measured against.

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstring>
#include <utility>
#include <vector>

namespace quarvel::literal {

inline void SliceMap(EditingState& state, const TIndexedImage& map) {
    const int32_t size = state.TileSize;
    const size_t tileBytes = size_t(size) * size_t(size);
    // Integer division leaves out incomplete cells at the right and bottom: a width of 70 with
    // size 32 gives 2 columns.
    state.MapTilesX = map.Width() / size;
    state.MapTilesY = map.Height() / size;
    state.TileMap.assign(size_t(state.MapTilesX) * size_t(state.MapTilesY), 0);
    state.TileCount = 0;
    state.TileCapacity = 1024;
    state.Tiles.assign(size_t(state.TileCapacity) * tileBytes, 0);
    std::vector<uint8_t> cell(tileBytes, 0);

    size_t cellIndex = 0;
    for (int32_t tileRow = 0; tileRow < state.MapTilesY; ++tileRow) {
        for (int32_t tileColumn = 0; tileColumn < state.MapTilesX; ++tileColumn, ++cellIndex) {
            // Gathers the cell's rows into one contiguous block, so a single memcmp can compare
            // it. For size 32, row 1, column 2 and y = 3, the copy starts at byte 64 of pixel row
            // 35.
            for (int32_t y = 0; y < size; ++y)
                std::memcpy(cell.data() + size_t(y) * size_t(size),
                            map.PixelRow(tileRow * size + y) + size_t(tileColumn) * size_t(size), size_t(size));
            int32_t found = -1;
            // Stops at TileCount, so the zeroed spare slots beyond it cannot match a cell of
            // zeros.
            for (int32_t n = 0; n < state.TileCount; ++n) {
                if (std::memcmp(state.Tiles.data() + size_t(n) * tileBytes, cell.data(), tileBytes) == 0) {
                    found = n;
                    break;
                }
            }
            if (found >= 0) {
                state.TileMap[cellIndex] = uint16_t(found);
                continue;
            }
            state.TileMap[cellIndex] = uint16_t(state.TileCount);
            std::memcpy(state.Tiles.data() + size_t(state.TileCount) * tileBytes, cell.data(), tileBytes);
            ++state.TileCount;
            // Grows as soon as the store is full, so the next new tile has a slot to be copied
            // into.
            if (state.TileCount >= state.TileCapacity) {
                state.TileCapacity += 1024;
                state.Tiles.resize(size_t(state.TileCapacity) * tileBytes);
            }
        }
    }
}

inline void SortTilesByUse(EditingState& state) {
    const int32_t count = state.TileCount;
    const size_t tileBytes = size_t(state.TileSize) * size_t(state.TileSize);
    std::vector<int32_t> order(size_t(count > 0 ? count : 0));
    std::vector<int32_t> counts(order.size());
    for (int32_t i = 0; i < count; ++i) {
        order[size_t(i)] = i;
        counts[size_t(i)] = 0;
    }
    for (uint16_t entry : state.TileMap)
        ++counts[entry];
    // Each pass carries the smallest remaining count to the end. Counts {1, 3, 2} become {3, 2, 1}
    // and order becomes {1, 2, 0}: position is the new number, value the old. The strict
    // comparison keeps equally used tiles in their earlier order.
    for (int32_t i = 0; i <= count - 2; ++i) {
        for (int32_t j = 0; j <= count - i - 2; ++j) {
            if (counts[size_t(j) + 1] > counts[size_t(j)]) {
                std::swap(counts[size_t(j)], counts[size_t(j) + 1]);
                std::swap(order[size_t(j)], order[size_t(j) + 1]);
            }
        }
    }
    for (uint16_t& entry : state.TileMap) {
        for (int32_t j = 0; j < count; ++j) {
            if (order[size_t(j)] == entry) {
                entry = uint16_t(j);
                // Needed for correctness as well as speed: with order {1, 2, 0}, entry 1 becomes 0
                // at j = 0 and would otherwise match again at j = 2.
                break;
            }
        }
    }
    // Tiles are rewritten in place, so the old pixels are read from a copy; otherwise a slot could
    // be overwritten before its tile had moved.
    const std::vector<uint8_t> used(state.Tiles.begin(),
                                    state.Tiles.begin() + std::ptrdiff_t(size_t(count) * tileBytes));
    for (int32_t j = 0; j < count; ++j)
        std::memcpy(state.Tiles.data() + size_t(j) * tileBytes, used.data() + size_t(order[size_t(j)]) * tileBytes,
                    tileBytes);
}

}  // namespace quarvel::literal
