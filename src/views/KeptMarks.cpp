#include "views/KeptMarks.h"

#include "views/CursorPalette.h"

#include <algorithm>

namespace quarvel {

namespace {

int32_t Luma(const Rgb& rgb) { return 299 * rgb.Red + 587 * rgb.Green + 114 * rgb.Blue; }

// 0 outside the corner, 1 on the fold, 2 on the flap: the flap lies against
// the tile's top and right edges, the fold is its diagonal.
int CornerPixel(int32_t tileSize, int32_t side, int32_t x, int32_t y) {
    const int32_t d = (tileSize - 1 - x) + y;
    return d < side - 1 ? 2 : d == side - 1 ? 1 : 0;
}

}  // namespace

KeptTileMarks MakeKeptTileMarks(const std::vector<int32_t>& kept, int32_t tileCount, const PaletteColors& palette) {
    KeptTileMarks marks;
    for (int32_t tile : kept)
        if (tile >= 0 && tile < tileCount) {
            marks.Tiles.resize(size_t(tileCount), 0);
            marks.Tiles[size_t(tile)] = 1;
        }
    uint8_t dark = HideIndexDark, light = HideIndexLight;
    for (int32_t entry = 0; entry < HideIndexLight; ++entry) {
        if (Luma(palette[size_t(entry)]) < Luma(palette[dark]))
            dark = uint8_t(entry);
        if (Luma(palette[size_t(entry)]) > Luma(palette[light]))
            light = uint8_t(entry);
    }
    marks.Dark = dark;
    marks.Light = light;
    return marks;
}

int32_t KeptCornerSide(int32_t tileSize) { return std::max(2, tileSize * 3 / 8); }

void MarkKeptRow(const KeptTileMarks& marks, int32_t tileSize, int32_t y, int32_t x0, int32_t x1, uint8_t* target) {
    const int32_t side = KeptCornerSide(tileSize);
    if (y < 0 || y >= side)
        return;
    // Only the last `side - y` columns of the row can be in the corner.
    for (int32_t x = std::max(x0, tileSize - side + y); x < x1; ++x) {
        const int ink = CornerPixel(tileSize, side, x, y);
        if (ink != 0)
            target[x - x0] = ink == 1 ? marks.Dark : marks.Light;
    }
}

void MarkKeptSquare(const KeptTileMarks& marks, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top) {
    if (tileSize <= 0 || left < 0 || top < 0 || int64_t(left) + tileSize > target.Width() ||
        int64_t(top) + tileSize > target.Height())
        return;
    for (int32_t y = 0; y < KeptCornerSide(tileSize); ++y)
        MarkKeptRow(marks, tileSize, y, 0, tileSize, target.PixelRow(top + y) + left);
}

}  // namespace quarvel
