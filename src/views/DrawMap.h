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
// lies outside the store, and cells the picture is too small to hold, are left
// as they are. Draws nothing unless TileSize is a positive multiple of 8.
void DrawMap(const TEditingState& state, TIndexedImage& map, bool showSelection, DisplayMode modeA,
             DisplayMode modeB);

// DrawMap with showSelection true for a picture that already holds the plain
// map of this very grid and store (right after a plain DrawMap and a slice):
// with no side in Solo only the cells of the marked tiles change, so only
// they are written.
void DrawMapOverlays(const TEditingState& state, TIndexedImage& map, DisplayMode modeA, DisplayMode modeB);

// Draws one tile-sized square of `target` whose top-left pixel is (left, top)
// with the cursor dither: pixels with x + y even keep the tile, the others take
// `first` in columns where (x & 2) == 0 and `second` elsewhere. `tile` holds
// tileSize rows of tileSize bytes. A square that does not lie wholly inside
// the target, or a tileSize that is not a positive multiple of 8, draws nothing.
void DrawDitheredTile(const uint8_t* tile, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top,
                      uint8_t first, uint8_t second);

}  // namespace quarvel
