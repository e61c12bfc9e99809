#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"
#include "views/KeptMarks.h"

#include <cstddef>
#include <cstdint>

namespace quarvel {

// Where the sheet's scroll area sits inside the tools panel, and how much room
// its vertical scroll bar takes.
struct SheetGeometry {
    int32_t PanelWidth = 0;
    int32_t PanelHeight = 0;
    int32_t BoxLeft = 552;
    int32_t BoxTop = 6;
    int32_t ScrollBarRoom = 17;

    bool operator==(const SheetGeometry& other) const {
        return PanelWidth == other.PanelWidth && PanelHeight == other.PanelHeight && BoxLeft == other.BoxLeft &&
               BoxTop == other.BoxTop && ScrollBarRoom == other.ScrollBarRoom;
    }
    bool operator!=(const SheetGeometry& other) const { return !(*this == other); }
};

struct SheetLayout {
    int32_t BoxWidth = 0;       // scroll area, may be 0 or less for a closed panel
    int32_t BoxHeight = 0;
    int32_t Columns = 1;        // at least 1
    int32_t Rows = 0;
    int32_t ViewWidth = 0;      // the on-screen sheet: Columns * TileSize * zoom
    int32_t ViewHeight = 0;
    int32_t PictureWidth = 0;   // the sheet picture: Columns * TileSize
    int32_t PictureHeight = 0;

    bool operator==(const SheetLayout& other) const {
        return BoxWidth == other.BoxWidth && BoxHeight == other.BoxHeight && Columns == other.Columns &&
               Rows == other.Rows && ViewWidth == other.ViewWidth && ViewHeight == other.ViewHeight &&
               PictureWidth == other.PictureWidth && PictureHeight == other.PictureHeight;
    }
    bool operator!=(const SheetLayout& other) const { return !(*this == other); }
};

// Columns from the width left for the scroll area minus the scroll-bar room,
// divided by the zoomed tile, at least 1; rows to hold TileCount tiles.
SheetLayout LayoutTileset(const SheetGeometry& geometry, int32_t tileSize, int32_t zoom, int32_t tileCount);

// Sizes `sheet` to the layout's picture, gives it the map's palette, fills it
// white and draws tiles 0..TileCount-1 in number order, the selected ones with
// the cursor dither whatever the display modes, the kept ones with their corner.
void DrawTileset(const EditingState& state, const SheetLayout& layout, const TIndexedImage& map,
                 TIndexedImage& sheet, const KeptTileMarks& kept = {});

// Draws again, in place, the cells of `tiles` on a sheet that DrawTileset
// drew for this very store, tile size and layout: each plainly or with the
// cursor dither as TileA and TileB now say, and with the corner where `kept`
// has the tile. Numbers without a cell on the sheet are skipped. What a
// change of selection needs: a few tiles' bytes.
void RedrawTilesetCells(const EditingState& state, TIndexedImage& sheet, const int32_t* tiles, size_t count,
                        const KeptTileMarks& kept = {});

}  // namespace quarvel
