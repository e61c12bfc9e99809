#pragma once

#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel {

// How the views mark the tiles kept from merges: a folded corner at the top
// right of the tile in the sheet and of each of its cells in the map, a dark
// fold over a light flap. Two inks of opposite lightness show on any tile,
// and a solid corner cannot be taken for the cursor dither, which covers the
// whole tile in a checkerboard.
struct KeptTileMarks {
    std::vector<uint8_t> Tiles;  // one flag per tile number; empty when none is kept
    uint8_t Dark = 253;          // the fold
    uint8_t Light = 252;         // the flap

    bool Has(int32_t tile) const { return tile >= 0 && size_t(tile) < Tiles.size() && Tiles[size_t(tile)] != 0; }
    bool operator==(const KeptTileMarks& other) const {
        return Tiles == other.Tiles && Dark == other.Dark && Light == other.Light;
    }
    bool operator!=(const KeptTileMarks& other) const { return !(*this == other); }
};

// The marks of the tiles numbered in `kept` (numbers outside 0..tileCount-1
// are left out), drawn with the darkest and the lightest colour among the
// map's own entries 0 to 251 and the editor's greys (253 and 252), so the
// two inks always stand apart. Linear in the tiles.
KeptTileMarks MakeKeptTileMarks(const std::vector<int32_t>& kept, int32_t tileCount, const PaletteColors& palette);

// The side of the corner, in tile pixels: 3 for 8-pixel tiles, 6 for 16.
int32_t KeptCornerSide(int32_t tileSize);

// Lays the corner over tile row `y` (0 at the tile's top), columns x0 to
// x1-1 of the tile, held at target[0] to target[x1-x0-1]. Rows below the
// corner are left alone.
void MarkKeptRow(const KeptTileMarks& marks, int32_t tileSize, int32_t y, int32_t x0, int32_t x1, uint8_t* target);

// Lays the corner over the tile-sized square of `target` whose top-left
// pixel is (left, top); nothing when the square does not lie inside.
void MarkKeptSquare(const KeptTileMarks& marks, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top);

}  // namespace quarvel
