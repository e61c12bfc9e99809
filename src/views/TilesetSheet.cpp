/*
 * Computes how many tile columns and rows fit the scroll area, then paints the tile store into an
 * indexed picture of that size. A full draw resizes and clears the picture before painting the
 * tiles; a partial redraw trusts the existing picture and takes its column count from the
 * picture's width. Both end in the same cell routine, so a redrawn cell gets the same treatment as
 * in a full draw.
 */
#include "views/TilesetSheet.h"

#include "views/CursorPalette.h"
#include "views/TileRows.h"

#include <algorithm>

namespace quarvel {

using namespace tilerows;

SheetLayout LayoutTileset(const SheetGeometry& geometry, int32_t tileSize, int32_t zoom, int32_t tileCount) {
    SheetLayout layout;
    // With PanelWidth 800 and BoxLeft 552 the box is 240 wide; less 17 for the scroll bar, 223 /
    // 32 gives 6 columns.
    layout.BoxWidth = geometry.PanelWidth - geometry.BoxLeft - 8;
    layout.BoxHeight = geometry.PanelHeight - geometry.BoxTop - 8;
    const int32_t zoomedTile = tileSize * zoom;
    // A tile or zoom of zero would divide by zero, so Columns then keeps its default of 1.
    if (zoomedTile > 0)
        layout.Columns = (layout.BoxWidth - geometry.ScrollBarRoom) / zoomedTile;
    // A narrow or closed panel gives zero or a negative number here, and the row count below
    // divides by it.
    if (layout.Columns < 1)
        layout.Columns = 1;
    const int32_t count = tileCount > 0 ? tileCount : 0;
    // Rounds up: 10 tiles in 4 columns need (10 + 3) / 4 = 3 rows. The sum is 64-bit so that a
    // large count cannot overflow.
    layout.Rows = int32_t((int64_t(count) + layout.Columns - 1) / layout.Columns);
    layout.ViewWidth = layout.Columns * zoomedTile;
    layout.ViewHeight = layout.Rows * zoomedTile;
    layout.PictureWidth = layout.Columns * tileSize;
    layout.PictureHeight = layout.Rows * tileSize;
    return layout;
}

namespace {

// The tiles the sheet shows: the walk ends at the picture's end even when the
// layout was made for fewer tiles than the store holds.
int64_t DrawableTiles(const EditingState& state, const TIndexedImage& sheet) {
    // Divides by the tile size, so callers check FitsWords first.
    const int32_t size = state.TileSize;
    const int32_t columns = sheet.Width() / size;
    const int32_t rows = sheet.Height() / size;
    const int64_t slots = UsableSlots(state.Tiles.size(), size, state.TileCapacity);
    return std::min<int64_t>({int64_t(state.TileCount), int64_t(columns) * rows, slots});
}

void DrawSheetCell(const EditingState& state, TIndexedImage& sheet, int64_t tile, const CursorDithers& cursor,
                   const KeptTileMarks& kept) {
    const int32_t size = state.TileSize;
    const int32_t columns = sheet.Width() / size;
    // Tile 7 on a 3-column sheet of 16-pixel tiles lands in column 1, row 2: left 16, top 32.
    const int32_t left = int32_t(tile % columns) * size;
    const int32_t top = int32_t(tile / columns) * size;
    const size_t stride = size_t(sheet.Width());
    const uint8_t* slot = state.Tiles.data() + size_t(tile) * size_t(size) * size_t(size);
    const bool isA = tile == state.TileA;
    const bool isB = tile == state.TileB;
    uint8_t* corner = sheet.Pixels() + size_t(top) * stride + size_t(left);
    if (isA || isB)
        DitherSquare(slot, size / 8, corner, stride, cursor.For(isA, isB));
    else
        CopySquare(slot, size / 8, corner, stride);
    // The mark goes on last, since the square kernels overwrite the whole cell.
    if (kept.Has(int32_t(tile)))
        MarkKeptSquare(kept, size, sheet, left, top);
}

}  // namespace

void DrawTileset(const EditingState& state, const SheetLayout& layout, const TIndexedImage& map,
                 TIndexedImage& sheet, const KeptTileMarks& kept) {
    sheet.Resize(layout.PictureWidth, layout.PictureHeight);
    sheet.CopyPaletteFrom(map);
    sheet.FillWhite();

    // The sheet is already sized and white here, so an unsupported tile size leaves a blank
    // picture.
    if (!FitsWords(state.TileSize))
        return;
    const int64_t drawable = DrawableTiles(state, sheet);
    const CursorDithers cursor = MakeCursorDithers(CursorIndexA, CursorIndexB);
    for (int64_t tile = 0; tile < drawable; ++tile)
        DrawSheetCell(state, sheet, tile, cursor, kept);
}

void RedrawTilesetCells(const EditingState& state, TIndexedImage& sheet, const int32_t* tiles, size_t count,
                        const KeptTileMarks& kept) {
    if (!FitsWords(state.TileSize))
        return;
    const int64_t drawable = DrawableTiles(state, sheet);
    const CursorDithers cursor = MakeCursorDithers(CursorIndexA, CursorIndexB);
    // Each cell is rebuilt from the store, so the old dither needs no undoing and the order of the
    // list does not matter.
    for (size_t i = 0; i < count; ++i)
        if (tiles[i] >= 0 && tiles[i] < drawable)
            DrawSheetCell(state, sheet, tiles[i], cursor, kept);
}

}  // namespace quarvel
