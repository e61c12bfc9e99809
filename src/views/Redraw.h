#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"
#include "views/CursorPalette.h"
#include "views/DrawMap.h"
#include "views/StatusInfo.h"
#include "views/TilesetSheet.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel {

// Drawing the editor's views from an editing state that someone else cuts and
// changes (the document, src/editor): nothing here changes the state.

// What the views remember between redraws, so that a change costs what it
// changes rather than what the map holds.
struct ViewMemo {
    // Cells per tile number of the current cut (CountTileUses), for the texts.
    std::vector<int32_t> TileUses;
    // The overlays the map view shows. The map picture itself stays plain:
    // the view composes the overlays over the part it shows (ComposeMapRow).
    MapMarks Marks;
    // The sheet picture holds the current store drawn with this layout and
    // these two tiles marked; false after a new cut.
    bool SheetDrawn = false;
    SheetLayout Layout;
    int32_t SheetTileA = -1;
    int32_t SheetTileB = -1;
    KeptTileMarks SheetKept;
    // How many redraws ran, and how many of them followed a new cut: seams
    // for tests that check that nothing drew, or that nothing was cut.
    uint64_t Redraws = 0;
    uint64_t Cuts = 0;
};

// The four pictures the editor shows, and what was drawn into them.
struct ViewPictures {
    TIndexedImage ImageMap;
    TIndexedImage ImageTileset;
    TIndexedImage ImageTileA;
    TIndexedImage ImageTileB;
    ViewMemo Drawn;
};

// Everything about how the map is shown, in one place: what the window's
// controls say. None of it is a step of the history and none of it changes
// the map; whoever holds the views compares a new set with the one in force
// to know what to draw again.
struct ViewSettings {
    DisplayMode ModeA = DisplayMode::Cursor;
    DisplayMode ModeB = DisplayMode::Cursor;
    SheetGeometry Sheet;
    // The map view and the sheet show each picture pixel as a block of
    // zoom x zoom screen pixels (2, 3 or 4).
    int32_t MapZoom = 2;
    int32_t TilesetZoom = 2;
    // The colours of palette entries 255 (A) and 254 (B) in the shown pictures.
    TColor ColorA = clLime;
    TColor ColorB = clYellow;
    // The size of the close-ups on screen, which maps pointer positions to
    // tile pixels; it draws nothing.
    int32_t CloseUpWidth = 256;
    int32_t CloseUpHeight = 256;
    // A tile budget noted under the tile count ("(budget 256)").
    std::optional<int32_t> TileBudget;
};

// The views a redraw changed, as bits: the window repaints only these.
enum ViewBits : uint32_t {
    ViewMap = 1,       // the map view's pixels, colours or overlays
    ViewSheet = 2,     // the sheet picture or its layout
    ViewCloseUps = 4,  // both close-ups
    ViewTexts = 8,     // the status texts and the map view's size
    AllViews = 15,
};

// What the window must apply to its widgets after a redraw.
struct RedrawResult {
    SheetLayout Sheet;
    StatusInfo Info;
    uint32_t Views = AllViews;
};

// What a command changed that is not the picture, the grid or the tile size,
// as bits for RedrawChanged.
enum ViewChangeBits : uint32_t {
    ChangedSelection = 1,  // TileA or TileB
    ChangedModes = 2,      // the C, S, N buttons
    ChangedMapZoom = 4,
    ChangedSheetRoom = 8,  // tileset zoom, window size, splitter
    ChangedColors = 16,    // the cursor colours: into the map's palette, the sheet drawn whole
};

// Whether the grid and store were cut anew since the last redraw.
enum class Cut { Same, New };

// Every view drawn again from the state without cutting: the whole sheet,
// both close-ups, the map's overlays and the texts. After a new cut it also
// counts the tiles' uses again (one pass over the grid). `kept` marks the
// tiles kept from merges, numbered for this very cut.
RedrawResult RedrawViews(const EditingState& state, ViewPictures& pictures, const ViewSettings& settings, Cut cut,
                         const KeptTileMarks& kept = {});

// Redraws only what `changes` (ViewChangeBits) touch, without cutting, for a
// state whose grid and store the last redraw saw: a new selection redraws the
// sheet cells of the tiles that gain or lose a mark and the close-ups; the
// map view composes its overlays when shown, so here it only gets its new
// marks. Kept tiles that gain or lose their mark have their sheet cells
// drawn again. Every view ends up exactly as RedrawViews would leave it; the
// result's Views says which ones changed. Constant time but for the sheet,
// which is drawn whole when its layout changed, and a comparison of the kept
// flags when any tile is kept.
RedrawResult RedrawChanged(const EditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                            uint32_t changes, const KeptTileMarks& kept = {});

// The map as the map view shows it now, overlays included (a full copy).
TIndexedImage ShownMap(const EditingState& state, const ViewPictures& pictures);

}  // namespace quarvel
