/*
 * Checks how SliceMap cuts a picture into square cells and fills the editing state: a grid of
 * 16-bit tile numbers and a store with one slot of palette indices per distinct tile. Test
 * pictures come from MapOfTiles, which takes one content id per cell, so the expected slot bytes
 * can be rebuilt with TileContent and compared through SlotBytes. The cases cover numbering,
 * growth of the store, odd picture sizes and repeated slicing into the same state. The last ones
 * go up to and past the limit of 65536 distinct tiles, where the call must throw and leave the
 * state as it was.
 */
#include "tiles/SliceMap.h"

#include "tiles/TileTestMaps.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace quarvel {
namespace {

using test::MapOfTiles;
using test::PictureBytes;
using test::SlotBytes;
using test::StateWithTileSize;
using test::TileContent;

// Ids holds the content of the cells row by row, and Grid the tile numbers expected for them. In
// TwoRows the cells 5 7 5 / 9 9 7 meet 5, 7 and 9 in that order, so these become 0, 1 and 2 and
// the grid reads 0 1 0 / 2 2 1.
struct NumberingCase {
    const char* Name;
    int32_t CellsX;
    int32_t CellsY;
    std::vector<int32_t> Ids;
    std::vector<uint16_t> Grid;
    int32_t Count;
};

class SliceMapNumbering : public ::testing::TestWithParam<std::tuple<NumberingCase, int32_t>> {};

TEST_P(SliceMapNumbering, NumbersTilesByFirstAppearanceInRowMajorOrder) {
    const auto& [c, tileSize] = GetParam();
    EditingState state = StateWithTileSize(tileSize);
    SliceMap(state, MapOfTiles(tileSize, c.CellsX, c.CellsY, c.Ids));

    EXPECT_EQ(state.MapTilesX, c.CellsX);
    EXPECT_EQ(state.MapTilesY, c.CellsY);
    EXPECT_EQ(state.TileMap, c.Grid);
    ASSERT_EQ(state.TileCount, c.Count);
    EXPECT_EQ(state.TileCapacity, 1024);
    ASSERT_EQ(state.Tiles.size(), size_t(1024 * tileSize * tileSize));
    // Checks through the grid, so a slot is compared once for each cell that uses it: the number
    // in a cell must lead back to the bytes of that cell.
    for (size_t cell = 0; cell < c.Ids.size(); ++cell)
        EXPECT_EQ(SlotBytes(state, c.Grid[cell]), TileContent(c.Ids[cell], tileSize)) << "cell " << cell;
    // Slots past the count must be zero, not merely unused.
    for (int32_t free = c.Count; free < state.TileCapacity; ++free)
        ASSERT_EQ(SlotBytes(state, free), std::vector<uint8_t>(size_t(tileSize * tileSize), 0)) << free;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SliceMapNumbering,
    ::testing::Combine(
        ::testing::Values(NumberingCase{"ABAB", 4, 1, {10, 20, 10, 20}, {0, 1, 0, 1}, 2},
                          NumberingCase{"AllEqual", 3, 2, {5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0}, 1},
                          NumberingCase{"TwoRows", 3, 2, {5, 7, 5, 9, 9, 7}, {0, 1, 0, 2, 2, 1}, 3},
                          NumberingCase{"Column", 1, 4, {3, 2, 1, 2}, {0, 1, 2, 1}, 3}),
        ::testing::Values(8, 16)),
    [](const auto& info) {
        // The size is part of the name because each case runs at both 8 and 16, and test names
        // within a suite must differ, as in TwoRows_8 and TwoRows_16.
        return std::string(std::get<0>(info.param).Name) + "_" + std::to_string(std::get<1>(info.param));
    });

struct CapacityCase {
    int32_t Distinct;
    int32_t Capacity;
};

class SliceMapCapacity : public ::testing::TestWithParam<CapacityCase> {};

// The capacity is (Distinct / 1024 + 1) * 1024, so at least one slot stays free: 1023 tiles fit in
// 1024 slots, while 1024 tiles already need 2048. The last check reads that free slot and relies
// on it being there.
TEST_P(SliceMapCapacity, GrowsInBlocksOf1024RightAfterTheStoreIsFull) {
    const CapacityCase c = GetParam();
    std::vector<int32_t> ids(size_t(c.Distinct));
    std::iota(ids.begin(), ids.end(), 0);
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, c.Distinct, 1, ids));

    EXPECT_EQ(state.TileCount, c.Distinct);
    EXPECT_EQ(state.TileCapacity, c.Capacity);
    EXPECT_EQ(state.Tiles.size(), size_t(c.Capacity) * 64);
    EXPECT_EQ(SlotBytes(state, c.Distinct - 1), TileContent(c.Distinct - 1, 8));
    EXPECT_EQ(SlotBytes(state, c.Distinct), std::vector<uint8_t>(64, 0));
}

INSTANTIATE_TEST_SUITE_P(Counts, SliceMapCapacity,
                         ::testing::Values(CapacityCase{1, 1024}, CapacityCase{1023, 1024},
                                           CapacityCase{1024, 2048}, CapacityCase{2047, 2048},
                                           CapacityCase{2048, 3072}));

// Strips of 4 pixels cannot fill a 16-pixel cell. Only their color differs between the two
// pictures, so an equal store shows that no strip pixel reached it.
TEST(SliceMap, IgnoresTheEdgeStripsThatDoNotFillACell) {
    EditingState state = StateWithTileSize(16);
    const TIndexedImage withDarkStrips = MapOfTiles(16, 1, 1, {42}, 4, 4, 0);
    const TIndexedImage withLightStrips = MapOfTiles(16, 1, 1, {42}, 4, 4, 200);

    SliceMap(state, withDarkStrips);
    EXPECT_EQ(state.MapTilesX, 1);
    EXPECT_EQ(state.MapTilesY, 1);
    EXPECT_EQ(state.TileCount, 1);
    EXPECT_EQ(SlotBytes(state, 0), TileContent(42, 16));

    const std::vector<uint8_t> darkStore = state.Tiles;
    SliceMap(state, withLightStrips);
    EXPECT_EQ(state.TileCount, 1);
    EXPECT_EQ(state.Tiles, darkStore);
}

// The cell counts are plain quotients even when there are no cells: 7 x 100 at size 8 gives 0 by
// 12. The store still gets its first block of 1024 zeroed slots.
TEST(SliceMap, PictureSmallerThanATileGivesNoCellsAndAClearedStore) {
    for (const auto& [width, height] : {std::pair{7, 100}, std::pair{100, 7}, std::pair{0, 0}}) {
        TIndexedImage map;
        map.Resize(width, height);
        EditingState state = StateWithTileSize(8);
        SliceMap(state, map);

        EXPECT_EQ(state.MapTilesX, width / 8);
        EXPECT_EQ(state.MapTilesY, height / 8);
        EXPECT_TRUE(state.TileMap.empty());
        EXPECT_EQ(state.TileCount, 0);
        EXPECT_EQ(state.TileCapacity, 1024);
        EXPECT_EQ(state.Tiles, std::vector<uint8_t>(1024 * 64, 0));
    }
}

// Tiles are compared by palette index, not by the color shown. The left cell is all 1 and the
// right all 2; both are red, yet each needs its own slot because the indices differ.
TEST(SliceMap, EqualColorsUnderDifferentIndicesStayDifferentTiles) {
    TIndexedImage map;
    map.Resize(16, 8);
    PaletteColors palette{};
    palette[1] = Rgb{255, 0, 0};
    palette[2] = Rgb{255, 0, 0};
    map.WritePalette(palette);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            map.PixelRow(y)[x] = x < 8 ? 1 : 2;

    EditingState state = StateWithTileSize(8);
    SliceMap(state, map);
    EXPECT_EQ(state.TileCount, 2);
    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 1}));
}

// The second run starts from a filled state, so tiles left from the first must neither be counted
// again nor push the numbering up.
TEST(SliceMap, SlicingTwiceGivesTheSameGridAndStore) {
    EditingState state = StateWithTileSize(16);
    const TIndexedImage map = MapOfTiles(16, 4, 3, {1, 2, 3, 1, 4, 4, 2, 5, 1, 1, 6, 3});
    SliceMap(state, map);
    const EditingState first = state;
    SliceMap(state, map);

    EXPECT_EQ(state.TileMap, first.TileMap);
    EXPECT_EQ(state.Tiles, first.Tiles);
    EXPECT_EQ(state.TileCount, first.TileCount);
    EXPECT_EQ(state.TileCapacity, first.TileCapacity);
}

TEST(SliceMap, LeavesTheSelectionsAlone) {
    EditingState state = StateWithTileSize(8);
    state.TileA = 7;
    // Far beyond the two tiles of this map: slicing must not clamp a selection to the new tile
    // count.
    state.TileB = 70000;
    SliceMap(state, MapOfTiles(8, 2, 1, {1, 2}));

    EXPECT_EQ(state.TileA, 7);
    EXPECT_EQ(state.TileB, 70000);
    EXPECT_EQ(state.TileSize, 8);
}

TEST(SliceMap, ManyCellsWithFewDistinctTilesFitTheModel) {
    // 4096 x 2048 pixels at 8: 131072 cells, more than a 16-bit number can count.
    const int32_t cellsX = 512;
    const int32_t cellsY = 256;
    std::vector<int32_t> ids(size_t(cellsX * cellsY));
    // The ids 0, 1 and 2 first appear in that order, so each id is also the tile number expected
    // in the grid.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int32_t(i % 3);
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, cellsX, cellsY, ids));

    EXPECT_EQ(state.TileCount, 3);
    ASSERT_EQ(state.TileMap.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(state.TileMap[i], uint16_t(ids[i])) << i;
}

// The limit comes from the 16-bit grid: 256 x 256 different cells use the numbers 0 to 65535, the
// full range. The store still grows after its last full block, to 65 * 1024 = 66560 slots.
TEST(SliceMap, ExactlyTheLimitOfDistinctTilesIsAccepted) {
    std::vector<int32_t> ids(static_cast<size_t>(MaxDistinctTiles));
    std::iota(ids.begin(), ids.end(), 0);
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, 256, 256, ids));

    EXPECT_EQ(state.TileCount, 65536);
    EXPECT_EQ(state.TileCapacity, 66560);
    EXPECT_EQ(state.TileMap.back(), 65535);
    EXPECT_EQ(SlotBytes(state, 65535), TileContent(65535, 8));
}

// Compares field by field, so a failure names the part of the state that changed.
void ExpectSameState(const EditingState& actual, const EditingState& expected) {
    EXPECT_EQ(actual.TileSize, expected.TileSize);
    EXPECT_EQ(actual.TileMap, expected.TileMap);
    EXPECT_EQ(actual.MapTilesX, expected.MapTilesX);
    EXPECT_EQ(actual.MapTilesY, expected.MapTilesY);
    EXPECT_EQ(actual.Tiles, expected.Tiles);
    EXPECT_EQ(actual.TileCount, expected.TileCount);
    EXPECT_EQ(actual.TileCapacity, expected.TileCapacity);
    EXPECT_EQ(actual.TileA, expected.TileA);
    EXPECT_EQ(actual.TileB, expected.TileB);
}

// The state is first filled from a small map and given selections, so that a partial overwrite
// would show. The error must carry the full count, 69999, and not 65537, so counting has to go on
// after the limit is passed.
TEST(SliceMap, TooManyDistinctTilesAreRefusedWithTheCountAndNothingChanges) {
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, 3, 1, {1, 2, 1}));
    state.TileA = 1;
    state.TileB = 2;
    const EditingState before = state;

    // 280 x 250 cells, 70000 of them different.
    std::vector<int32_t> ids(70000);
    std::iota(ids.begin(), ids.end(), 0);
    ids[69999] = 5;  // one repeat: the map has 69999 distinct tiles
    const TIndexedImage map = MapOfTiles(8, 280, 250, ids);
    const std::vector<uint8_t> pixels = PictureBytes(map);

    try {
        SliceMap(state, map);
        FAIL() << "no TileLimitError";
    } catch (const TileLimitError& error) {
        EXPECT_EQ(error.DistinctTiles(), 69999);
        EXPECT_EQ(std::string(error.what()), "The map has 69999 distinct 8x8 tiles; at most 65536 are possible.");
    }
    ExpectSameState(state, before);
    EXPECT_EQ(PictureBytes(map), pixels);
}

// Past the limit tiles are only counted, and compared with the picture
// itself: repeats of tiles found after the limit still count once.
TEST(SliceMap, TilesPastTheLimitThatRepeatAreCountedOnce) {
    // Cells 69900 to 69999 repeat the ids 66000 to 66006, which already stood in cells 66000 to
    // 66006, past the 65536 tiles that can have a number. That leaves 69900 distinct tiles;
    // counting each repeat as new would give 70000.
    for (const int32_t tileSize : {8, 16}) {
        EditingState state = StateWithTileSize(tileSize);
        std::vector<int32_t> ids(70000);
        std::iota(ids.begin(), ids.end(), 0);
        for (size_t i = 0; i < 100; ++i)
            ids[69900 + i] = int32_t(66000 + i % 7);  // tiles first seen past the limit, again
        try {
            SliceMap(state, MapOfTiles(tileSize, 280, 250, ids));
            FAIL() << "no TileLimitError at " << tileSize;
        } catch (const TileLimitError& error) {
            EXPECT_EQ(error.DistinctTiles(), 69900) << tileSize;
        }
    }
}

TEST(SliceMap, TheLimitErrorIsAnEditorError) {
    const TileLimitError error(70000, 16);
    // Read through the base class, as a general handler would see it: the message must survive
    // there.
    const QuarvelError& general = error;
    EXPECT_EQ(std::string(general.what()), "The map has 70000 distinct 16x16 tiles; at most 65536 are possible.");
}

}  // namespace
}  // namespace quarvel
