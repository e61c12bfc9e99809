#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quarvel {
namespace test {

// Pixel value of tile `tile` at (x, y): different for every tile and pixel
// position of the small fixtures, and never one of the reserved indices.
inline uint8_t TilePixel(int32_t tile, int32_t x, int32_t y) {
    return uint8_t((tile * 37 + y * 11 + x) % 240 + 1);
}

// A state with a hand-made grid and a store of `capacity` slots sized exactly,
// so that a read past the last slot is a real out-of-bounds access.
inline EditingState StateWithGrid(int32_t tileSize, int32_t tilesX, int32_t tilesY, std::vector<uint16_t> grid,
                                   int32_t tileCount, int32_t capacity = 1024) {
    EditingState state;
    state.TileSize = tileSize;
    state.MapTilesX = tilesX;
    state.MapTilesY = tilesY;
    state.TileMap = std::move(grid);
    state.TileCount = tileCount;
    state.TileCapacity = capacity;
    state.Tiles.assign(size_t(capacity) * size_t(tileSize) * size_t(tileSize), 0);
    for (int32_t tile = 0; tile < tileCount; ++tile)
        for (int32_t y = 0; y < tileSize; ++y)
            for (int32_t x = 0; x < tileSize; ++x)
                state.Tiles[(size_t(tile) * tileSize + y) * tileSize + x] = TilePixel(tile, x, y);
    return state;
}

inline TIndexedImage FilledImage(int32_t width, int32_t height, uint8_t value) {
    TIndexedImage image;
    image.Resize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.PixelRow(y)[x] = value;
    return image;
}

// A grey ramp whose only pure white is entry 9, so the white fill is told
// apart from index 0 and from the ramp's top.
inline PaletteColors RampWithWhiteAt9() {
    PaletteColors palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i / 2), uint8_t(i / 2), uint8_t(i / 2)};
    palette[9] = Rgb{255, 255, 255};
    return palette;
}

inline std::vector<uint8_t> AllPixels(const TIndexedImage& image) {
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t(image.Width()) * size_t(image.Height()));
}

}  // namespace test
}  // namespace quarvel
