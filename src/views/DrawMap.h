#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TEditingState.h"

#include <cstdint>

namespace quarvel {

enum class DisplayMode { Cursor, Solo, None };

// Writes every whole cell of the grid back into `map` from the store: plainly
// when showSelection is false, otherwise with the cursor dither on the selected
// tiles or, when either side is in Solo, the hiding checker on every other
// cell. Edge strips narrower than a tile are never written. Cells whose tile
// lies outside the store are left as they are.
void DrawMap(const TEditingState& state, TIndexedImage& map, bool showSelection, DisplayMode modeA,
             DisplayMode modeB);

// Draws one tile-sized square with the cursor dither: pixels with x + y even
// keep the tile, the others take `first` in columns where (x & 2) == 0 and
// `second` elsewhere. `destRows` addresses TileSize rows of the target.
void DrawDitheredTile(const uint8_t* tile, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top,
                      uint8_t first, uint8_t second);

}  // namespace quarvel
