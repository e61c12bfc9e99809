#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"
#include "views/KeptMarks.h"

#include <cstdint>

namespace quarvel {

enum class DisplayMode { Cursor, Solo, None };

// What the map view marks: the tile numbers that get the cursor dither (-1,
// which no cell holds, for none), whether every other cell is hidden, and
// the kept tiles, whose cells get a corner unless they are hidden.
struct MapMarks {
    int32_t A = -1;
    int32_t B = -1;
    bool Solo = false;
    KeptTileMarks Kept;

    bool operator==(const MapMarks& other) const {
        return A == other.A && B == other.B && Solo == other.Solo && Kept == other.Kept;
    }
    bool operator!=(const MapMarks& other) const { return !(*this == other); }
};

// The marks DrawMap(showSelection, ...) draws for the state's selections
// (DrawMap marks no kept tiles).
MapMarks MapMarksFor(const EditingState& state, bool showSelection, DisplayMode modeA, DisplayMode modeB);

// Writes every whole cell of the grid back into `map` from the store: plainly
// when showSelection is false, otherwise with the cursor dither on the selected
// tiles or, when either side is in Solo, the hiding checker on every other
// cell. Edge strips narrower than a tile are never written. Cells whose tile
// lies outside the store, and cells the picture is too small to hold, are left
// as they are. Draws nothing unless TileSize is a positive multiple of 8.
void DrawMap(const EditingState& state, TIndexedImage& map, bool showSelection, DisplayMode modeA,
             DisplayMode modeB);

// The map as the view shows it, composed while it is shown rather than kept:
// writes pixels x0..x1-1 of picture row y into `target`, each the plain
// picture's pixel with the overlay `marks` call for, exactly as DrawMap with
// those marks would have left the picture, then the corners of the kept
// tiles on every cell not hidden. `map` must hold the plain cells of
// the grid (as it does between commands); pixels outside the whole-tile area
// come from the picture unchanged. The row must lie inside the picture and
// 0 <= x0 <= x1 <= Width. Costs the pixels written plus one grid look-up per
// cell touched, whatever the map's size.
void ComposeMapRow(const EditingState& state, const TIndexedImage& map, const MapMarks& marks, int32_t y,
                   int32_t x0, int32_t x1, uint8_t* target);

// The whole composed map as a picture of its own with the map's palette, for
// checks and tests: a full copy of the picture.
TIndexedImage ComposeMap(const EditingState& state, const TIndexedImage& map, const MapMarks& marks);

// Draws one tile-sized square of `target` whose top-left pixel is (left, top)
// with the cursor dither: pixels with x + y even keep the tile, the others take
// `first` in columns where (x & 2) == 0 and `second` elsewhere. `tile` holds
// tileSize rows of tileSize bytes. A square that does not lie wholly inside
// the target, or a tileSize that is not a positive multiple of 8, draws nothing.
void DrawDitheredTile(const uint8_t* tile, int32_t tileSize, TIndexedImage& target, int32_t left, int32_t top,
                      uint8_t first, uint8_t second);

}  // namespace quarvel
