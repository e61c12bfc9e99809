/*
 * Checks that CutMap yields the same grid and tile store as SliceMap followed by SortTilesByUse,
 * and that it throws on unsupported tile sizes. The remaining tests feed its results to AdoptCut,
 * which moves a cut into an existing state, and to FirstCells, which locates each tile in the
 * grid.
 */
#include "tiles/CutMap.h"

#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileCatalog.h"
#include "tiles/TileTestMaps.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

using test::MapOfTiles;

TEST(CutMap, IsTheSliceNumberedByUse) {
    for (int32_t tileSize : TileSizes) {
        const TIndexedImage map = MapOfTiles(tileSize, 4, 2, {1, 2, 2, 3, 3, 3, 4, 2}, 3, 5);
        EditingState expected;
        expected.TileSize = tileSize;
        SliceMap(expected, map);
        SortTilesByUse(expected);

        const EditingState cut = CutMap(map, tileSize);
        EXPECT_EQ(cut.TileSize, tileSize);
        EXPECT_EQ(cut.TileMap, expected.TileMap);
        EXPECT_EQ(cut.Tiles, expected.Tiles);
        // Tiles 2 and 3 have three uses each and take numbers 0 and 1; tiles 1 and 4, used once,
        // get 2 and 3.
        EXPECT_EQ(cut.TileCount, 4);
        EXPECT_EQ(cut.TileCapacity, expected.TileCapacity);
        EXPECT_EQ(cut.TileMap[0], 2);  // used once, seen before the other tile used once
    }
}

TEST(CutMap, RefusesSizesThatAreNoTileSize) {
    const TIndexedImage map = MapOfTiles(8, 2, 2, {1, 2, 3, 4});
    for (int32_t size : {0, -8, 4, 12, 32}) {
        EXPECT_FALSE(IsTileSize(size));
        try {
            CutMap(map, size);
            // Reached only when CutMap did not throw.
            ADD_FAILURE() << size << " was accepted";
        } catch (const QuarvelError& error) {
            EXPECT_EQ(std::string(error.what()), "Tiles are 8 or 16 pixels wide, not " + std::to_string(size) + ".");
        }
    }
}

TEST(AdoptCut, TakesTheCutAndKeepsTheSelections) {
    EditingState state = test::StateWithTileSize(16);
    // Selection 3 lies beyond the two tiles of the new cut and must still survive: AdoptCut does
    // not clamp selections.
    state.TileA = 3;
    state.TileB = 1;
    AdoptCut(state, CutMap(MapOfTiles(8, 3, 1, {5, 6, 5}), 8));
    EXPECT_EQ(state.TileSize, 8);
    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 1, 0}));
    EXPECT_EQ(state.TileCount, 2);
    EXPECT_EQ(state.TileA, 3);
    EXPECT_EQ(state.TileB, 1);
}

// The cell where a plan finds each tile: the first in reading order.
TEST(FirstCells, NamesTheFirstCellOfEachTileRowByRow) {
    EditingState state = CutMap(MapOfTiles(8, 3, 2, {5, 6, 6, 7, 5, 7}), 8);
    // Numbered by use, the first seen first among equals: 5 -> 0, 6 -> 1, 7 -> 2.
    ASSERT_EQ(state.TileMap, (std::vector<uint16_t>{0, 1, 1, 2, 0, 2}));
    // The result has one entry per counted tile, so number 3 gets an entry too, marked -1, -1.
    state.TileCount = 4;  // a tile no cell uses
    const std::vector<CellPosition> first = FirstCells(state);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], (CellPosition{0, 0}));
    EXPECT_EQ(first[1], (CellPosition{1, 0}));
    // Positions are column, then row: tile 2 first appears at index 3 of a grid three cells wide,
    // which is column 0 of row 1.
    EXPECT_EQ(first[2], (CellPosition{0, 1}));
    EXPECT_EQ(first[3], (CellPosition{-1, -1}));
}

}  // namespace
}  // namespace quarvel
