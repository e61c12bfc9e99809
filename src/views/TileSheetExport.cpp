#include "views/TileSheetExport.h"

#include "views/TilesetSheet.h"

namespace quarvel {
namespace {

// The sheet laid out for a fixed column count at zoom 1: there is no window
// here whose width would decide the columns.
SheetLayout FixedColumnLayout(int32_t columns, int32_t tileSize, int32_t tileCount) {
    SheetLayout layout;
    layout.Columns = columns;
    layout.Rows = (tileCount + columns - 1) / columns;
    layout.PictureWidth = columns * tileSize;
    layout.PictureHeight = layout.Rows * tileSize;
    layout.ViewWidth = layout.PictureWidth;
    layout.ViewHeight = layout.PictureHeight;
    layout.BoxWidth = layout.ViewWidth;
    layout.BoxHeight = layout.ViewHeight;
    return layout;
}

}  // namespace

TIndexedImage MakeTileSheet(const EditingState& state, const TIndexedImage& map, int32_t columns) {
    // Selection numbers that name no tile mark nothing on the sheet.
    EditingState unselected = state;
    unselected.TileA = -1;
    unselected.TileB = -1;
    TIndexedImage sheet;
    DrawTileset(unselected, FixedColumnLayout(columns, state.TileSize, state.TileCount), map, sheet);
    return sheet;
}

}  // namespace quarvel
