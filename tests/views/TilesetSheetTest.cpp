/*
 * Checks how the tile sheet is laid out and drawn. LayoutTileset turns the window measures, tile
 * size, zoom and tile count into columns, rows and sizes. DrawTileset takes that layout, the
 * pixels from the state and the palette from the map, and replaces the sheet. SheetTileAt reads
 * pixels back and must be given the layout's own column count, or it looks at the wrong tile.
 * Cells without a tile are expected to hold index 9, the white entry of the test palette.
 */
#include "views/TilesetSheet.h"

#include "views/CursorPalette.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

using test::StateWithGrid;
using test::TilePixel;

struct LayoutCase {
    const char* Name;
    SheetGeometry Geometry;
    int32_t TileSize;
    int32_t Zoom;
    int32_t TileCount;
    SheetLayout Expected;
};

TEST(LayoutTileset, FollowsTheBoxWidthTheScrollBarAndTheZoom) {
    // In the first case the box width 738 less 17 for the scroll bar leaves 721, which holds 22
    // columns of 16 * 2 = 32 pixels. 500 tiles then need 23 rows, since 22 * 22 = 484 is too few.
    // The view is 704 by 736, and the picture is the same without the zoom, 352 by 368. A box too
    // narrow for a tile still gets one column, while no tiles give no rows.
    const LayoutCase cases[] = {
        {"window at its start size", {1298, 341, 552, 6, 17}, 16, 2, 500, {738, 327, 22, 23, 704, 736, 352, 368}},
        {"8 px tiles at zoom 3", {1298, 341, 552, 6, 17}, 8, 3, 500, {738, 327, 30, 17, 720, 408, 240, 136}},
        {"16 px tiles at zoom 4", {1298, 341, 552, 6, 17}, 16, 4, 12, {738, 327, 11, 2, 704, 128, 176, 32}},
        {"exactly one row", {1298, 341, 552, 6, 17}, 16, 2, 22, {738, 327, 22, 1, 704, 32, 352, 16}},
        {"box narrower than one tile", {600, 341, 552, 6, 17}, 16, 2, 3, {40, 327, 1, 3, 32, 96, 16, 48}},
        {"box of negative width", {500, 10, 552, 6, 17}, 16, 2, 2, {-60, -4, 1, 2, 32, 64, 16, 32}},
        {"closed panel", {1298, 0, 552, 6, 17}, 8, 2, 5, {738, -14, 45, 1, 720, 16, 360, 8}},
        {"no tiles", {1298, 341, 552, 6, 17}, 16, 2, 0, {738, 327, 22, 0, 704, 0, 352, 0}},
        {"no scroll-bar room", {1298, 341, 552, 6, 0}, 16, 2, 23, {738, 327, 23, 1, 736, 32, 368, 16}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const SheetLayout got = LayoutTileset(c.Geometry, c.TileSize, c.Zoom, c.TileCount);
        EXPECT_EQ(got.BoxWidth, c.Expected.BoxWidth);
        EXPECT_EQ(got.BoxHeight, c.Expected.BoxHeight);
        EXPECT_EQ(got.Columns, c.Expected.Columns);
        EXPECT_EQ(got.Rows, c.Expected.Rows);
        EXPECT_EQ(got.ViewWidth, c.Expected.ViewWidth);
        EXPECT_EQ(got.ViewHeight, c.Expected.ViewHeight);
        EXPECT_EQ(got.PictureWidth, c.Expected.PictureWidth);
        EXPECT_EQ(got.PictureHeight, c.Expected.PictureHeight);
    }
}

// Tile t of the sheet sits at column t mod columns, row t div columns.
uint8_t SheetTileAt(const TIndexedImage& sheet, int32_t tileSize, int32_t columns, int32_t tile, int32_t x,
                    int32_t y) {
    // With 22 columns, tile 484 is column 0 of row 22, so top is 352 at 16 px. Nothing checks the
    // bounds here, so the cell must lie on the sheet.
    const int32_t left = (tile % columns) * tileSize;
    const int32_t top = (tile / columns) * tileSize;
    return sheet.PixelRow(top + y)[left + x];
}

TIndexedImage MapWithPalette() {
    TIndexedImage map = test::FilledImage(4, 4, 0);
    map.WritePalette(test::RampWithWhiteAt9());
    // The cursor colours come after WritePalette, which sets the whole palette and would otherwise
    // overwrite the reserved entries.
    ApplyCursorColors(map, 0x000000FF, 0x00FF0000);
    return map;
}

TEST(DrawTileset, DrawsFiveHundredTilesInNumberOrderAndFillsTheRestWhite) {
    EditingState state = StateWithGrid(16, 0, 0, {}, 500);
    state.TileA = 7;
    state.TileB = 7;
    const TIndexedImage map = MapWithPalette();
    const SheetLayout layout = LayoutTileset({1298, 341, 552, 6, 17}, 16, 2, 500);
    TIndexedImage sheet;

    DrawTileset(state, layout, map, sheet);

    ASSERT_EQ(sheet.Width(), 352);
    ASSERT_EQ(sheet.Height(), 368);
    EXPECT_EQ(sheet.ReadPalette(), map.ReadPalette());
    for (int32_t tile = 0; tile < 500; ++tile) {
        // Both selections sit on tile 7, which therefore carries the dither and is left out of
        // this plain comparison.
        if (tile == 7)
            continue;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(SheetTileAt(sheet, 16, 22, tile, x, y), TilePixel(tile, x, y)) << "tile " << tile;
    }
    // The last row holds tiles 484 to 499 and six white cells.
    for (int32_t cell = 500; cell < 506; ++cell)
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(SheetTileAt(sheet, 16, 22, cell, x, y), 9) << "cell " << cell;
}

uint8_t ExpectedMark(int32_t tile, int32_t x, int32_t y, uint8_t first, uint8_t second) {
    // Pixels with an even x + y keep the tile. On the others, columns 0, 1, 4 and 5 take the first
    // index and 2, 3, 6 and 7 the second, so row 0 reads tile, first, tile, second. A single
    // selection passes its own index twice.
    if ((x + y) % 2 == 0)
        return TilePixel(tile, x, y);
    return (x & 2) == 0 ? first : second;
}

struct MarkCase {
    const char* Name;
    int32_t TileA;
    int32_t TileB;
    int32_t Tile;  // the tile to look at
    bool Marked;
    uint8_t First;
    uint8_t Second;
};

TEST(DrawTileset, MarksTheSelectedTilesWithTheCursorDither) {
    const MarkCase cases[] = {
        {"A only", 2, 5, 2, true, 255, 255},
        {"B only", 2, 5, 5, true, 254, 254},
        {"A and B on one tile", 4, 4, 4, true, 255, 254},
        {"unselected tile", 2, 5, 3, false, 0, 0},
        {"selection at the tile count", 6, 6, 5, false, 0, 0},
        {"selection beyond the store", 5000, -1, 0, false, 0, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The store is much larger than the count of 6, so a selection of 6 names an existing slot
        // that is not a tile. It must leave no mark on tile 5, the last one.
        EditingState state = StateWithGrid(8, 0, 0, {}, 6, 1024);
        state.TileA = c.TileA;
        state.TileB = c.TileB;
        TIndexedImage sheet;
        DrawTileset(state, LayoutTileset({1298, 341, 552, 6, 17}, 8, 2, 6), MapWithPalette(), sheet);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint8_t expected =
                    c.Marked ? ExpectedMark(c.Tile, x, y, c.First, c.Second) : TilePixel(c.Tile, x, y);
                ASSERT_EQ(SheetTileAt(sheet, 8, 45, c.Tile, x, y), expected) << x << ", " << y;
            }
    }
}

TEST(DrawTileset, NoTilesGiveAPictureWithoutRows) {
    EditingState state = StateWithGrid(16, 0, 0, {}, 0);
    TIndexedImage sheet = test::FilledImage(10, 10, 3);
    DrawTileset(state, LayoutTileset({1298, 341, 552, 6, 17}, 16, 2, 0), MapWithPalette(), sheet);
    EXPECT_EQ(sheet.Width(), 352);
    EXPECT_EQ(sheet.Height(), 0);
    EXPECT_EQ(sheet.ReadPalette(), MapWithPalette().ReadPalette());
}

TEST(DrawTileset, TheWalkStopsAtThePicturesEnd) {
    // A layout made for 3 tiles in one column while the store holds 5.
    EditingState state = StateWithGrid(8, 0, 0, {}, 5, 1024);
    // The box is 40 pixels wide, 23 without the scroll bar, so one 16-pixel column fits, and three
    // rows make 24 picture pixels. Tiles 3 and 4 would start at rows 24 and 32, past the end.
    const SheetLayout layout = LayoutTileset({600, 341, 552, 6, 17}, 8, 2, 3);
    ASSERT_EQ(layout.Columns, 1);
    TIndexedImage sheet;
    DrawTileset(state, layout, MapWithPalette(), sheet);
    ASSERT_EQ(sheet.Width(), 8);
    ASSERT_EQ(sheet.Height(), 24);
    for (int32_t tile = 0; tile < 3; ++tile)
        EXPECT_EQ(SheetTileAt(sheet, 8, 1, tile, 7, 7), TilePixel(tile, 7, 7));
}

TEST(DrawTileset, NeverReadsPastTheStore) {
    // A tile count larger than the store (never the case after a slice): the
    // slots that do not exist stay white.
    EditingState state = StateWithGrid(8, 0, 0, {}, 2, 2);
    // Raising the count after the store was made with 2 slots gives the layout cells 2 and 3, for
    // which there are no pixels to read.
    state.TileCount = 4;
    TIndexedImage sheet;
    DrawTileset(state, LayoutTileset({1298, 341, 552, 6, 17}, 8, 2, 4), MapWithPalette(), sheet);
    EXPECT_EQ(SheetTileAt(sheet, 8, 45, 1, 3, 3), TilePixel(1, 3, 3));
    EXPECT_EQ(SheetTileAt(sheet, 8, 45, 2, 3, 3), 9);
    EXPECT_EQ(SheetTileAt(sheet, 8, 45, 3, 0, 0), 9);
}

}  // namespace
}  // namespace quarvel
