/*
 * Draws small maps and compares their pixels with patterns written out by hand as text. In the
 * display mode tests a state is built, a picture is filled with the sentinel and drawn into, and
 * ExpectPicture then finds each cell's pattern in PatternRow and turns its symbol into a palette
 * index with ExpectedPixel. Because of the sentinel, pixels left alone can be told from pixels
 * written. The last tests call DrawDitheredTile directly, inside and across the edges of its
 * target.
 */
#include "views/DrawMap.h"

#include "views/CursorPalette.h"

#include "ViewTestMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel {
namespace {

using test::StateWithGrid;
using test::TilePixel;

enum class Look { Plain, DitherA, DitherB, DitherBoth, Hidden, Untouched };

constexpr uint8_t Sentinel = 250;  // no tile pixel and no reserved index

// One character per pixel of an 8-pixel stretch: T is the tile's own pixel,
// A and B the cursor indices, D and L the dark and light greys, - untouched.
const char* PatternRow(Look look, int32_t y) {
    switch (look) {
    case Look::Plain:
        return "TTTTTTTT";
    case Look::DitherA:
        return y % 2 == 0 ? "TATATATA" : "ATATATAT";
    case Look::DitherB:
        return y % 2 == 0 ? "TBTBTBTB" : "BTBTBTBT";
    case Look::DitherBoth:
        // Half the pixels stay the tile's, and the others alternate between the cursors: in row 0,
        // x = 1 is A and x = 3 is B; in row 1, x = 0 is A and x = 2 is B.
        return y % 2 == 0 ? "TATBTATB" : "ATBTATBT";
    case Look::Hidden:
        return y % 8 < 4 ? "DDDDLLLL" : "LLLLDDDD";
    case Look::Untouched:
        break;
    }
    return "--------";
}

uint8_t ExpectedPixel(char symbol, uint8_t tilePixel) {
    switch (symbol) {
    case 'T':
        return tilePixel;
    case 'A':
        return 255;
    case 'B':
        return 254;
    case 'D':
        return 253;
    case 'L':
        return 252;
    default:
        return Sentinel;
    }
}

// Checks every pixel of the picture: each cell against its look, and the
// strips right of and below the whole cells against the sentinel.
void ExpectPicture(const TIndexedImage& map, const EditingState& state, const std::vector<Look>& cellLooks) {
    const int32_t size = state.TileSize;
    int mismatches = 0;
    for (int32_t y = 0; y < map.Height(); ++y) {
        for (int32_t x = 0; x < map.Width(); ++x) {
            const int32_t column = x / size;
            const int32_t row = y / size;
            uint8_t expected = Sentinel;
            if (column < state.MapTilesX && row < state.MapTilesY) {
                const size_t cell = size_t(row) * state.MapTilesX + column;
                const int32_t tile = state.TileMap[cell];
                // Indexing with x % 8 instead of the column within the tile works because the tile
                // sizes used here, 8 and 16, are multiples of 8. A 16 px tile simply shows the
                // stretch twice per row.
                const char symbol = PatternRow(cellLooks[cell], y % size)[x % 8];
                expected = ExpectedPixel(symbol, TilePixel(tile, x % size, y % size));
            }
            if (map.PixelRow(y)[x] != expected && ++mismatches <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(map.PixelRow(y)[x])
                              << ", expected " << int(expected);
        }
    }
}

// Grid of 3 x 2 cells over four tiles; the picture has a 3-pixel strip on the
// right and a 5-pixel strip at the bottom.
const std::vector<uint16_t> FourTileGrid = {0, 1, 2, 2, 0, 3};

TIndexedImage PictureFor(const EditingState& state) {
    return test::FilledImage(state.MapTilesX * state.TileSize + 3, state.MapTilesY * state.TileSize + 5,
                                 Sentinel);
}

std::vector<Look> CellLooks(const std::vector<uint16_t>& grid, const std::vector<Look>& tileLooks) {
    std::vector<Look> looks;
    // Looks are given per tile and spread over the grid, so each tile number must be below the
    // size of tileLooks. A grid with larger numbers has to pass its cell looks directly.
    for (uint16_t tile : grid)
        looks.push_back(tileLooks[tile]);
    return looks;
}

struct ModeCase {
    const char* Name;
    int32_t TileSize;
    bool ShowSelection;
    DisplayMode ModeA;
    DisplayMode ModeB;
    int32_t TileA;
    int32_t TileB;
    std::vector<Look> TileLooks;  // looks of tiles 0 to 3
};

constexpr DisplayMode C = DisplayMode::Cursor;
constexpr DisplayMode S = DisplayMode::Solo;
constexpr DisplayMode N = DisplayMode::None;
constexpr Look P = Look::Plain;
constexpr Look DA = Look::DitherA;
constexpr Look DB = Look::DitherB;
constexpr Look AB = Look::DitherBoth;
constexpr Look H = Look::Hidden;

TEST(DrawMap, ComposesEachPairOfDisplayModes) {
    // Take A solo with tiles 0 and 2: the grid 0 1 2 / 2 0 3 keeps cells 0, 2, 3 and 4 plain and
    // hides cell 1 (tile 1) and cell 5 (tile 3). A selection in None adds no dither and does not
    // save its tile from a solo on the other one. A selection at or above the count of 4 matches
    // no tile, so a stale solo hides everything.
    const ModeCase cases[] = {
        {"plain redraw ignores the modes", 8, false, C, C, 0, 2, {P, P, P, P}},
        {"both cursors", 8, true, C, C, 0, 2, {DA, P, DB, P}},
        {"one tile selected twice", 8, true, C, C, 1, 1, {P, AB, P, P}},
        {"one tile selected twice, 16 px", 16, true, C, C, 1, 1, {P, AB, P, P}},
        {"A in None leaves B's colour", 8, true, N, C, 1, 1, {P, DB, P, P}},
        {"B in None", 8, true, C, N, 0, 2, {DA, P, P, P}},
        {"None and None is the plain map", 8, true, N, N, 0, 2, {P, P, P, P}},
        {"A solo keeps both selections plain", 8, true, S, C, 0, 2, {P, H, P, H}},
        {"A solo, 16 px", 16, true, S, C, 0, 2, {P, H, P, H}},
        {"B solo", 8, true, C, S, 0, 2, {P, H, P, H}},
        {"B solo with A in None shows only B", 8, true, N, S, 0, 2, {H, H, P, H}},
        {"both solo on one tile", 16, true, S, S, 3, 3, {H, H, H, P}},
        {"stale selections mark nothing", 8, true, C, C, 4, 1500, {P, P, P, P}},
        {"stale A next to a live B", 8, true, C, C, 4, 3, {P, P, P, DB}},
        {"stale selection in solo hides all", 16, true, S, N, 4, 0, {H, H, H, H}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EditingState state = StateWithGrid(c.TileSize, 3, 2, FourTileGrid, 4);
        state.TileA = c.TileA;
        state.TileB = c.TileB;
        TIndexedImage map = PictureFor(state);
        DrawMap(state, map, c.ShowSelection, c.ModeA, c.ModeB);
        ExpectPicture(map, state, CellLooks(FourTileGrid, c.TileLooks));

        if (!c.ShowSelection)
            continue;
        // The map view composes the same picture over the plain one.
        TIndexedImage plain = PictureFor(state);
        DrawMap(state, plain, false, c.ModeA, c.ModeB);
        ExpectPicture(ComposeMap(state, plain, MapMarksFor(state, true, c.ModeA, c.ModeB)), state,
                      CellLooks(FourTileGrid, c.TileLooks));
    }
}

TEST(DrawMap, PlainRedrawRemovesEveryOverlay) {
    EditingState state = StateWithGrid(8, 3, 2, FourTileGrid, 4);
    state.TileA = 0;
    state.TileB = 0;
    TIndexedImage map = PictureFor(state);
    // The first pass hides tiles 1 to 3 and the second dithers tile 0 for both cursors, so all
    // cells have carried an overlay before the plain pass has to restore them.
    DrawMap(state, map, true, S, N);
    DrawMap(state, map, true, C, C);
    DrawMap(state, map, false, C, C);
    ExpectPicture(map, state, CellLooks(FourTileGrid, {P, P, P, P}));
}

TEST(DrawMap, LeavesCellsWhoseTileIsOutsideTheStore) {
    // With 16 slots in the store, 16 is the first number outside it. Both bad numbers are also
    // selected, so neither the tile copy nor the dither may write cells 1 and 3.
    const std::vector<uint16_t> grid = {0, 1500, 2, 16, 0, 3};
    EditingState state = StateWithGrid(8, 3, 2, grid, 4, 16);
    state.TileA = 1500;
    state.TileB = 16;
    TIndexedImage map = PictureFor(state);
    DrawMap(state, map, true, C, C);
    const Look U = Look::Untouched;
    ExpectPicture(map, state, {P, U, P, U, P, P});
}

TEST(DrawMap, WritesOnlyCellsThePictureHolds) {
    EditingState state = StateWithGrid(8, 3, 2, FourTileGrid, 4);
    // 20 x 12 pixels hold two whole columns and one whole row of 8 px cells. The third column
    // would need 24 pixels and the second row 16, so both are skipped instead of being cut off.
    TIndexedImage map = test::FilledImage(20, 12, Sentinel);
    DrawMap(state, map, false, C, C);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint8_t expected = x < 16 && y < 8 ? TilePixel(FourTileGrid[x / 8], x % 8, y) : Sentinel;
            ASSERT_EQ(map.PixelRow(y)[x], expected) << x << ", " << y;
        }
}

TEST(DrawMap, WithoutGridWritesNothing) {
    EditingState noMap;
    noMap.TileSize = 16;
    EditingState noStore = StateWithGrid(8, 3, 2, FourTileGrid, 4);
    noStore.TileSize = 0;
    for (const EditingState* state : {&noMap, &noStore}) {
        // The 24 x 16 pixel grid would fit in this picture, so an untouched result cannot come
        // from a lack of room.
        TIndexedImage map = test::FilledImage(40, 24, Sentinel);
        DrawMap(*state, map, true, S, S);
        EXPECT_EQ(test::AllPixels(map), std::vector<uint8_t>(40 * 24, Sentinel));
    }
}

TEST(DrawDitheredTile, DrawsTheDitherAtAnOffset) {
    EditingState state = StateWithGrid(8, 1, 1, {0}, 1);
    TIndexedImage target = test::FilledImage(12, 10, Sentinel);
    DrawDitheredTile(state.Tiles.data(), 8, target, 3, 1, CursorIndexA, CursorIndexB);
    const std::string expectedRows[] = {"TATBTATB", "ATBTATBT"};
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // The pattern counts from the tile's corner, not the picture's: column 0 of tile row 1
            // is A, though it lies in picture column 3. The flag also guards the lookup below,
            // where y = 0 would give row index -1.
            const bool inside = x >= 3 && x < 11 && y >= 1 && y < 9;
            const uint8_t expected =
                inside ? ExpectedPixel(expectedRows[(y - 1) % 2][x - 3], TilePixel(0, x - 3, y - 1)) : Sentinel;
            ASSERT_EQ(target.PixelRow(y)[x], expected) << x << ", " << y;
        }
}

TEST(DrawDitheredTile, DrawsNothingWhenTheSquareDoesNotFit) {
    EditingState state = StateWithGrid(16, 1, 1, {0}, 1);
    struct Placement {
        int32_t Left, Top;
    };
    // A 16 px square fits 20 x 18 pixels up to left 4 and top 2. Each placement breaks one limit
    // by a single pixel, and the square is then dropped whole, not clipped.
    for (Placement at : {Placement{-1, 0}, Placement{0, -1}, Placement{5, 0}, Placement{0, 3}}) {
        TIndexedImage target = test::FilledImage(20, 18, Sentinel);
        DrawDitheredTile(state.Tiles.data(), 16, target, at.Left, at.Top, CursorIndexA, CursorIndexA);
        EXPECT_EQ(test::AllPixels(target), std::vector<uint8_t>(20 * 18, Sentinel)) << at.Left << ", " << at.Top;
    }
}

}  // namespace
}  // namespace quarvel
