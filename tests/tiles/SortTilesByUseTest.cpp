/*
 * Checks that SortTilesByUse renumbers a sliced map so that the most used tile gets number 0,
 * moving the slots of the store and rewriting the grid together. SliceMap has to run first, since
 * it supplies the grid and store that are sorted; ids from MapOfTiles tell which tile ended up in
 * which slot. The remaining tests cover a second run, large counts, an empty map and a state that
 * was never sliced.
 */
#include "tiles/SortTilesByUse.h"

#include "tiles/SliceMap.h"
#include "tiles/TileTestMaps.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using test::MapOfTiles;
using test::SlotBytes;
using test::StateWithTileSize;
using test::TileContent;

struct SortCase {
    const char* Name;
    std::vector<int32_t> Ids;      // one row of cells
    std::vector<uint16_t> Sliced;  // the grid as the slicing numbers it
    std::vector<uint16_t> Sorted;  // the grid after sorting
    std::vector<int32_t> SlotIds;  // which tile each slot holds after sorting
};

class SortTilesByUseCases : public ::testing::TestWithParam<SortCase> {};

// In RareFirstCell the tiles 10, 11, 12 and 13 are used 1, 2, 3 and 1 times. The new order is 12,
// 11, 10, 13, with 10 before 13 because it had the lower number, and the grid 0 1 2 1 2 2 3
// becomes 2 1 0 1 0 0 3.
TEST_P(SortTilesByUseCases, RenumbersByDescendingUseKeepingTiesInOrder) {
    const SortCase& c = GetParam();
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, int32_t(c.Ids.size()), 1, c.Ids));
    // Confirms the starting numbers, so a slicing error is not taken for a sorting error.
    ASSERT_EQ(state.TileMap, c.Sliced);
    // The selections are slot numbers that must stay put, even where the sort places another tile
    // in that slot.
    state.TileA = 1;
    state.TileB = 2;
    const std::vector<uint8_t> freeSlot = SlotBytes(state, state.TileCount);

    SortTilesByUse(state);

    EXPECT_EQ(state.TileMap, c.Sorted);
    ASSERT_EQ(state.TileCount, int32_t(c.SlotIds.size()));
    for (size_t slot = 0; slot < c.SlotIds.size(); ++slot)
        EXPECT_EQ(SlotBytes(state, int32_t(slot)), TileContent(c.SlotIds[slot], 8)) << "slot " << slot;
    EXPECT_EQ(SlotBytes(state, state.TileCount), freeSlot);
    EXPECT_EQ(state.TileCapacity, 1024);
    EXPECT_EQ(state.TileA, 1);
    EXPECT_EQ(state.TileB, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SortTilesByUseCases,
    ::testing::Values(
        SortCase{"CountsOneTwoThree", {10, 11, 11, 12, 12, 12}, {0, 1, 1, 2, 2, 2}, {2, 1, 1, 0, 0, 0}, {12, 11, 10}},
        SortCase{"TieKeepsOldOrder", {10, 11, 12, 11, 12}, {0, 1, 2, 1, 2}, {2, 0, 1, 0, 1}, {11, 12, 10}},
        SortCase{"AllUsedEqually", {10, 11, 12}, {0, 1, 2}, {0, 1, 2}, {10, 11, 12}},
        SortCase{"AlreadySorted", {10, 10, 11}, {0, 0, 1}, {0, 0, 1}, {10, 11}},
        SortCase{"SingleTile", {10, 10, 10}, {0, 0, 0}, {0, 0, 0}, {10}},
        SortCase{"RareFirstCell", {10, 11, 12, 11, 12, 12, 13}, {0, 1, 2, 1, 2, 2, 3}, {2, 1, 0, 1, 0, 0, 3},
                 {12, 11, 10, 13}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Tiles 2 and 3 are both used three times, and 1 and 4 once, so a sort that did not keep ties in
// order could swap them on the second run.
TEST(SortTilesByUse, SecondRunChangesNothing) {
    EditingState state = StateWithTileSize(16);
    SliceMap(state, MapOfTiles(16, 4, 2, {1, 2, 2, 3, 3, 3, 4, 2}));
    SortTilesByUse(state);
    const EditingState once = state;
    SortTilesByUse(state);

    EXPECT_EQ(state.TileMap, once.TileMap);
    EXPECT_EQ(state.Tiles, once.Tiles);
}

TEST(SortTilesByUse, UseCountsOfThousandsOrderLikeSmallOnes) {
    // Uses 2100, 4100, 2100 and 1 in order of first appearance.
    std::vector<int32_t> ids;
    // These four cells fix the sliced numbers: 40 is 0, 10 is 1, 20 is 2 and 30 is 3. With the
    // runs below, their uses are 1, 2100, 4100 and 2100. Counts cut to one byte would misorder
    // them, as 4100 would become 4 and 2100 would become 52.
    ids.insert(ids.end(), {40, 10, 20, 30});
    ids.insert(ids.end(), 2099, 10);
    ids.insert(ids.end(), 4099, 20);
    ids.insert(ids.end(), 2099, 30);
    ASSERT_EQ(ids.size(), 8301u);
    EditingState state = StateWithTileSize(8);
    SliceMap(state, MapOfTiles(8, 8301, 1, ids));
    SortTilesByUse(state);

    ASSERT_EQ(state.TileCount, 4);
    EXPECT_EQ(SlotBytes(state, 0), TileContent(20, 8));
    EXPECT_EQ(SlotBytes(state, 1), TileContent(10, 8));
    EXPECT_EQ(SlotBytes(state, 2), TileContent(30, 8));
    EXPECT_EQ(SlotBytes(state, 3), TileContent(40, 8));
    EXPECT_EQ(std::vector<uint16_t>(state.TileMap.begin(), state.TileMap.begin() + 4),
              (std::vector<uint16_t>{3, 1, 0, 2}));
}

// Slicing an empty picture still allocates a zeroed store, so the sort meets slots but no tiles.
TEST(SortTilesByUse, EmptyMapStaysEmpty) {
    EditingState state = StateWithTileSize(8);
    TIndexedImage empty;
    SliceMap(state, empty);
    SortTilesByUse(state);

    EXPECT_TRUE(state.TileMap.empty());
    EXPECT_EQ(state.TileCount, 0);
    EXPECT_EQ(state.Tiles, std::vector<uint8_t>(1024 * 64, 0));
}

// Without a SliceMap call there is no store at all, and the sort must not create one.
TEST(SortTilesByUse, WithoutAStoreDoesNothing) {
    EditingState state = StateWithTileSize(16);
    SortTilesByUse(state);
    EXPECT_TRUE(state.Tiles.empty());
    EXPECT_TRUE(state.TileMap.empty());
}

}  // namespace
}  // namespace quarvel
