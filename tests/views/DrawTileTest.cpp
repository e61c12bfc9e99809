/*
 * Draws single tiles into a close-up picture and checks its size, palette and pixels. DrawTile
 * takes the pixels from the state's tile store and the palette from the sheet, so the sheets here
 * are given no pixels at all. The tests go from a filled slot to free slots, numbers outside the
 * store and a state that has no store yet.
 */
#include "views/DrawTile.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

using test::StateWithGrid;
using test::TilePixel;

TIndexedImage SheetWithPalette() {
    TIndexedImage sheet;
    sheet.WritePalette(test::RampWithWhiteAt9());
    return sheet;
}

TEST(DrawTile, CopiesTheSlotWithTheSheetsPalette) {
    for (int32_t size : {8, 16}) {
        EditingState state = StateWithGrid(size, 0, 0, {}, 3);
        const TIndexedImage sheet = SheetWithPalette();
        // The wrong size and the filler 200 show that DrawTile resizes the picture and overwrites
        // what it held.
        TIndexedImage closeUp = test::FilledImage(5, 7, 200);
        DrawTile(state, sheet, closeUp, 2);
        ASSERT_EQ(closeUp.Width(), size);
        ASSERT_EQ(closeUp.Height(), size);
        EXPECT_EQ(closeUp.ReadPalette(), sheet.ReadPalette());
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                ASSERT_EQ(closeUp.PixelRow(y)[x], TilePixel(2, x, y)) << size << ": " << x << ", " << y;
    }
}

TEST(DrawTile, ShowsIndexZeroForFreeSlotsAndSlotsOutsideTheStore) {
    // The store has exactly 32 slots, so a read past it is caught by the
    // address sanitizer; slots 3 to 31 are free and zero-filled.
    const int32_t tiles[] = {3, 31, 32, 33, 70000, -1, -70000};
    for (int32_t tile : tiles) {
        EditingState state = StateWithGrid(16, 0, 0, {}, 3, 32);
        TIndexedImage closeUp = test::FilledImage(16, 16, 200);
        DrawTile(state, SheetWithPalette(), closeUp, tile);
        EXPECT_EQ(test::AllPixels(closeUp), std::vector<uint8_t>(256, 0)) << "tile " << tile;
    }
}

TEST(DrawTile, ShowsWhateverASlotAboveTheCountHolds) {
    EditingState state = StateWithGrid(8, 0, 0, {}, 3, 1024);
    // Slot 5 starts at byte 5 * 64, and 9 more is row 1, column 1. The slot lies above the count
    // of 3 but inside the store, and it is the store that limits what is shown.
    state.Tiles[size_t(5) * 64 + 9] = 42;  // a slot that a merge left behind
    TIndexedImage closeUp;
    DrawTile(state, SheetWithPalette(), closeUp, 5);
    EXPECT_EQ(closeUp.PixelRow(1)[1], 42);
    EXPECT_EQ(closeUp.PixelRow(0)[0], 0);
}

TEST(DrawTile, BeforeTheFirstSliceShowsAnEmptyTileOfIndexZero) {
    EditingState state;
    state.TileSize = 16;
    TIndexedImage closeUp;
    DrawTile(state, SheetWithPalette(), closeUp, 0);
    EXPECT_EQ(test::AllPixels(closeUp), std::vector<uint8_t>(256, 0));
}

}  // namespace
}  // namespace quarvel
