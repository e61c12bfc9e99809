// Kept tiles carry a folded corner in the sheet and on their cells in the
// map: two inks of opposite lightness at the top right, nothing else changed.

#include "views/DrawMap.h"
#include "views/KeptMarks.h"
#include "views/TilesetSheet.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel {
namespace {

using test::StateWithGrid;

// A grey ramp: entry i is grey i / 2, so 0 is the darkest entry and 251 the
// lightest of the map's own; 30 is made black and 100 white below.
PaletteColors Ramp() {
    PaletteColors palette{};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = Rgb{uint8_t(i / 2 + 1), uint8_t(i / 2 + 1), uint8_t(i / 2 + 1)};
    palette[30] = Rgb{0, 0, 0};
    palette[100] = Rgb{255, 255, 255};
    return palette;
}

// The corner drawn by hand: the flap where the distance from the top-right
// pixel (columns from the right plus rows down) is below side - 1, the fold
// where it equals it.
char CornerAt(int32_t tileSize, int32_t x, int32_t y) {
    const int32_t side = tileSize == 8 ? 3 : 6;
    const int32_t d = tileSize - 1 - x + y;
    return d < side - 1 ? 'L' : d == side - 1 ? 'D' : '-';
}

TEST(KeptMarks, TakeTheDarkestAndLightestOfTheMapsOwnEntries) {
    const KeptTileMarks marks = MakeKeptTileMarks({2, 0, 9, -1}, 4, Ramp());
    EXPECT_EQ(marks.Dark, 30);
    EXPECT_EQ(marks.Light, 100);
    EXPECT_EQ(marks.Tiles, (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_TRUE(marks.Has(2));
    EXPECT_FALSE(marks.Has(9));

    // A palette of one mid grey: the light ink is the editor's grey 240.
    PaletteColors flat{};
    flat.fill(Rgb{128, 128, 128});
    flat[252] = Rgb{240, 240, 240};
    flat[253] = Rgb{192, 192, 192};
    const KeptTileMarks greys = MakeKeptTileMarks({}, 4, flat);
    EXPECT_TRUE(greys.Tiles.empty());
    EXPECT_EQ(greys.Light, 252);
    EXPECT_EQ(greys.Dark, 0);
}

// On each composed cell: the corner on the kept tile's cells, in every
// display mode, except on cells the Solo mode hides; every other pixel as
// without the marks.
TEST(KeptMarks, ComposeACornerOnEveryShownCellOfAKeptTile) {
    for (const int32_t size : {8, 16}) {
        EditingState state = StateWithGrid(size, 3, 2, {0, 1, 2, 1, 0, 1}, 3);
        TIndexedImage plain = test::FilledImage(3 * size, 2 * size, 250);
        DrawMap(state, plain, false, DisplayMode::Cursor, DisplayMode::Cursor);
        plain.WritePalette(Ramp());
        for (const DisplayMode mode : {DisplayMode::Cursor, DisplayMode::Solo, DisplayMode::None}) {
            state.TileA = 1;
            state.TileB = 2;
            MapMarks marks = MapMarksFor(state, true, mode, DisplayMode::Cursor);
            const TIndexedImage without = ComposeMap(state, plain, marks);
            marks.Kept = MakeKeptTileMarks({1, 0}, 3, Ramp());
            const TIndexedImage with = ComposeMap(state, plain, marks);
            for (int32_t cell = 0; cell < 6; ++cell) {
                const int32_t tile = state.TileMap[size_t(cell)];
                // In Solo, tile 0 is hidden: its cells keep the checker.
                const bool marked = tile != 2 && !(mode == DisplayMode::Solo && tile == 0);
                const int32_t left = cell % 3 * size, top = cell / 3 * size;
                for (int32_t y = 0; y < size; ++y)
                    for (int32_t x = 0; x < size; ++x) {
                        const uint8_t shown = with.PixelRow(top + y)[left + x];
                        const char ink = marked ? CornerAt(size, x, y) : '-';
                        const uint8_t expected = ink == 'L'   ? 100
                                                 : ink == 'D' ? 30
                                                              : without.PixelRow(top + y)[left + x];
                        ASSERT_EQ(shown, expected) << "size " << size << ", cell " << cell << " at " << x << ","
                                                   << y << ", mode " << int(mode);
                    }
            }
        }
    }
}

// The sheet: the kept tile's cell gets the corner, the others stay as drawn
// without marks; redrawing a cell draws it with the marks it is given.
TEST(KeptMarks, MarkTheKeptTilesCellsOnTheSheet) {
    EditingState state = StateWithGrid(8, 4, 1, {0, 1, 2, 3}, 4);
    state.TileA = 3;
    state.TileB = 3;
    TIndexedImage map = test::FilledImage(32, 8, 0);
    map.WritePalette(Ramp());
    const SheetLayout layout = LayoutTileset({1298, 341, 552, 6, 17}, 8, 2, 4);
    TIndexedImage plain, marked;
    DrawTileset(state, layout, map, plain);
    const KeptTileMarks kept = MakeKeptTileMarks({1, 3}, 4, Ramp());
    DrawTileset(state, layout, map, marked, kept);
    for (int32_t tile = 0; tile < 4; ++tile)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const char ink = kept.Has(tile) ? CornerAt(8, x, y) : '-';
                const uint8_t expected = ink == 'L' ? 100 : ink == 'D' ? 30 : plain.PixelRow(y)[tile * 8 + x];
                ASSERT_EQ(marked.PixelRow(y)[tile * 8 + x], expected) << "tile " << tile << " at " << x << "," << y;
            }

    const int32_t redraw[] = {1, 3};
    RedrawTilesetCells(state, marked, redraw, 2);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(std::vector<uint8_t>(marked.PixelRow(y), marked.PixelRow(y) + 32),
                  std::vector<uint8_t>(plain.PixelRow(y), plain.PixelRow(y) + 32));
}

}  // namespace
}  // namespace quarvel
