#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::test {

// What a Tiled map says, as a test read it back from the file.
struct TiledMapRead {
    int32_t Width = 0;   // cells
    int32_t Height = 0;
    int32_t TileWidth = 0;
    int32_t TileHeight = 0;
    int32_t FirstGid = 0;
    int32_t TileCount = 0;
    int32_t Columns = 0;
    std::string Image;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    std::vector<uint32_t> Gids;  // row by row
};

// Draws the map as Tiled draws it (each gid's cell of the tileset picture at
// its place, mirrored as its flags say: bit 31 horizontally, bit 30
// vertically) and compares the colours with the picture's whole cells. Returns
// an empty text when every pixel matches, else where the first one differs.
inline std::string CompareRendering(const TiledMapRead& tiled, const TIndexedImage& tileset,
                                    const TIndexedImage& picture) {
    const int32_t size = tiled.TileWidth;
    if (tiled.Width != picture.Width() / size || tiled.Height != picture.Height() / size)
        return "the map has " + std::to_string(tiled.Width) + " x " + std::to_string(tiled.Height) + " cells";
    if (tiled.Gids.size() != size_t(tiled.Width) * size_t(tiled.Height))
        return "the layer holds " + std::to_string(tiled.Gids.size()) + " cells";
    for (int32_t cy = 0; cy < tiled.Height; ++cy)
        for (int32_t cx = 0; cx < tiled.Width; ++cx) {
            const uint32_t flagged = tiled.Gids[size_t(cy) * size_t(tiled.Width) + size_t(cx)];
            const bool mirrorX = (flagged & 0x80000000u) != 0;
            const bool mirrorY = (flagged & 0x40000000u) != 0;
            const uint32_t gid = flagged & 0x1FFFFFFFu;
            if (gid < uint32_t(tiled.FirstGid) || gid >= uint32_t(tiled.FirstGid + tiled.TileCount))
                return "cell " + std::to_string(cx) + "," + std::to_string(cy) + " has gid " + std::to_string(gid);
            const int32_t tile = int32_t(gid) - tiled.FirstGid;
            const int32_t left = tile % tiled.Columns * size;
            const int32_t top = tile / tiled.Columns * size;
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    const int32_t sx = mirrorX ? size - 1 - x : x;
                    const int32_t sy = mirrorY ? size - 1 - y : y;
                    const Rgb shown = tileset.Palette()[tileset.PixelRow(top + sy)[left + sx]];
                    const Rgb drawn = picture.Palette()[picture.PixelRow(cy * size + y)[cx * size + x]];
                    if (shown != drawn)
                        return "pixel " + std::to_string(cx * size + x) + "," + std::to_string(cy * size + y) +
                               " differs";
                }
        }
    return {};
}

}  // namespace quarvel::test
