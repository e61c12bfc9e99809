#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TEditingState.h"
#include "views/CursorPalette.h"
#include "views/DrawMap.h"
#include "views/StatusInfo.h"
#include "views/TilesetSheet.h"

#include <string>

namespace quarvel {

// The four pictures the editor shows.
struct TPictures {
    TIndexedImage ImageMap;
    TIndexedImage ImageTileset;
    TIndexedImage ImageTileA;
    TIndexedImage ImageTileB;
};

// What the window's controls say at the moment of a redraw.
struct TViewSettings {
    DisplayMode ModeA = DisplayMode::Cursor;
    DisplayMode ModeB = DisplayMode::Cursor;
    TSheetGeometry Sheet;
};

// What the window must apply to its widgets after a redraw.
struct TRedrawResult {
    TSheetLayout Sheet;
    TStatusInfo Info;
};

enum class Selection { A, B };

// How much of the map picture a redraw has to write.
enum class MapPicture {
    HoldsOverlays,  // from an earlier redraw: every cell is written again
    JustSliced,     // holds exactly the plain cells of this grid and store
};

// Sheet, both close-ups, the map with its overlays and the texts, without
// cutting again: what a change of selection needs.
TRedrawResult RedrawViews(const TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                          MapPicture map);

// Plain redraw, slice, sort, sheet, both close-ups, map with overlays, texts.
TRedrawResult RefreshAll(TEditingState& state, TPictures& pictures, const TViewSettings& settings);

// Ignores a tile at or above TileCount (returns false, nothing redrawn);
// otherwise sets the selection and redraws map, sheet, close-ups and texts.
bool SelectTile(TEditingState& state, TPictures& pictures, const TViewSettings& settings, Selection which,
                int32_t tile, TRedrawResult& result);

// Reads `path`, gives it the cursor colours, checks that it fits the grid, and
// only then puts it in place of the map, resets grid size, count and
// selections, and refreshes. Any failure leaves state and pictures untouched.
TRedrawResult LoadMap(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                      const std::string& path, TColor colourA, TColor colourB);

// LoadMap for a picture already read (and checked) by the caller.
TRedrawResult LoadMapPicture(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                             TIndexedImage map, TColor colourA, TColor colourB);

// Re-cuts the map at `tileSize` (8 or 16) with both selections reset to 0. A
// size at which the map exceeds the tile limit throws TileLimitError and
// leaves the state as it was (the map view shows its overlays again).
TRedrawResult ChangeTileSize(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                             int32_t tileSize);

}  // namespace quarvel
