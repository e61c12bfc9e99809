/*
 * Checks the basic helpers of the editing state: the reset to start values, the bounds of tile
 * slot lookup and the counting of tile uses. Each test fills in just the fields its helper needs.
 */
#include "tiles/EditingState.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(EditingState, StartDefaultsDropGridAndStore) {
    EditingState state;
    // The fields start away from their defaults, so the expectations prove a reset.
    state.TileMap.assign(4, 1);
    state.Tiles.assign(64, 9);
    state.TileCount = 3;
    state.TileCapacity = 1024;
    state.TileA = 5;
    state.TileB = 6;
    SetStartDefaults(state);

    EXPECT_EQ(state.TileSize, 16);
    EXPECT_TRUE(state.TileMap.empty());
    EXPECT_TRUE(state.Tiles.empty());
    EXPECT_EQ(state.TileCount, 0);
    EXPECT_EQ(state.TileCapacity, 0);
    EXPECT_EQ(state.TileA, 0);
    EXPECT_EQ(state.TileB, 0);
}

struct SlotCase {
    int32_t Tile;
    bool Inside;
};

class TileSlotBounds : public ::testing::TestWithParam<SlotCase> {};

TEST_P(TileSlotBounds, GivesSlotsInsideTheStoreOnly) {
    EditingState state;
    state.TileSize = 8;
    state.TileCapacity = 1024;
    state.Tiles.assign(1024 * 64, 0);
    const SlotCase c = GetParam();
    const uint8_t* slot = TileSlot(state, c.Tile);
    if (c.Inside)
        EXPECT_EQ(slot, state.Tiles.data() + size_t(c.Tile) * 64);
    else
        EXPECT_EQ(slot, nullptr);
}

// Slot 1023 is the last, bytes 65472 to 65535, and 1024 the first past the end. The byte offset of
// 2147483647 does not fit in an int32_t.
INSTANTIATE_TEST_SUITE_P(Numbers, TileSlotBounds,
                         ::testing::Values(SlotCase{0, true}, SlotCase{1023, true}, SlotCase{1024, false},
                                           SlotCase{-1, false}, SlotCase{2147483647, false}));

TEST(EditingState, NoStoreMeansNoSlot) {
    EditingState state;
    state.TileSize = 16;
    EXPECT_EQ(TileSlot(state, 0), nullptr);
}

TEST(EditingState, CountsUsesOfEveryTileBelowTheCount) {
    EditingState state;
    // Entry 7 is not below the count of 3, so it must neither be counted nor lengthen the result.
    state.TileMap = {0, 1, 1, 2, 2, 2, 7};
    state.TileCount = 3;
    EXPECT_EQ(CountTileUses(state), (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace quarvel
