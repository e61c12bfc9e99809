#include "support/ReplaceReference.h"

#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileTestMaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarvel {
namespace {

using test::MapOfTiles;
using test::PictureBytes;
using test::SlotBytes;
using test::StateWithTileSize;
using test::TileContent;

constexpr int32_t A = 1;
constexpr int32_t B = 2;
constexpr int32_t C = 3;
constexpr uint8_t StripIndex = 200;

// A map of cells A A B C with a 3-pixel strip on the right and at the bottom,
// cut and ordered as a refresh leaves it: A is tile 0, B tile 1, C tile 2.
class TileReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        map = MapOfTiles(8, 4, 1, {A, A, B, C}, 3, 3, StripIndex);
        state = StateWithTileSize(8);
        SliceMap(state, map);
        SortTilesByUse(state);
        ASSERT_EQ(state.TileMap, (std::vector<uint16_t>{0, 0, 1, 2}));
    }

    void Select(int32_t tileA, int32_t tileB) {
        state.TileA = tileA;
        state.TileB = tileB;
    }

    TIndexedImage map;
    EditingState state;
};

struct ReplaceCase {
    const char* Name;
    ReplaceDirection Direction;
    std::vector<int32_t> Cells;      // what the picture shows afterwards
    std::vector<int32_t> StoreTiles;  // slot by slot
    std::vector<uint16_t> Grid;
};

class TileReplacementCases : public TileReplacement, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(TileReplacementCases, RemovesTheReplacedTileAndSelectsTheSurvivorTwice) {
    const ReplaceCase& c = GetParam();
    Select(0, 1);
    reference::ReplaceTile(state, map, c.Direction);

    EXPECT_EQ(state.TileMap, c.Grid);
    ASSERT_EQ(state.TileCount, int32_t(c.StoreTiles.size()));
    for (size_t slot = 0; slot < c.StoreTiles.size(); ++slot)
        EXPECT_EQ(SlotBytes(state, int32_t(slot)), TileContent(c.StoreTiles[slot], 8)) << slot;
    EXPECT_EQ(state.TileA, 0);
    EXPECT_EQ(state.TileB, 0);
    EXPECT_EQ(PictureBytes(map), PictureBytes(MapOfTiles(8, 4, 1, c.Cells, 3, 3, StripIndex)));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, TileReplacementCases,
    ::testing::Values(ReplaceCase{"BWithA", ReplaceDirection::BWithA, {A, A, A, C}, {A, C}, {0, 0, 0, 1}},
                      ReplaceCase{"AWithB", ReplaceDirection::AWithB, {B, B, B, C}, {B, C}, {0, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TileReplacement, ReplacingTheMostUsedTileByARareOneMakesItTheMostUsed) {
    Select(2, 0);  // A = C (1 use), B = A (2 uses)
    reference::ReplaceTile(state, map, ReplaceDirection::BWithA);

    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 0, 1, 0}));
    EXPECT_EQ(SlotBytes(state, 0), TileContent(C, 8));
    EXPECT_EQ(SlotBytes(state, 1), TileContent(B, 8));
    EXPECT_EQ(state.TileA, 0);
    EXPECT_EQ(state.TileB, 0);
}

TEST_F(TileReplacement, SameTileOnBothSidesChangesNothing) {
    const std::vector<uint8_t> pixels = PictureBytes(map);
    Select(1, 1);
    reference::ReplaceTile(state, map, ReplaceDirection::BWithA);

    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 0, 1, 2}));
    EXPECT_EQ(state.TileCount, 3);
    EXPECT_EQ(state.TileA, 1);
    EXPECT_EQ(state.TileB, 1);
    EXPECT_EQ(PictureBytes(map), pixels);
}

struct StaleCase {
    const char* Name;
    int32_t TileA;
    int32_t TileB;
    ReplaceDirection Direction;
    int32_t SelectedAfter;  // both selections; -1: each keeps its number
};

class TileReplacementStale : public TileReplacement, public ::testing::WithParamInterface<StaleCase> {};

// A number that names no tile leaves the grid, the picture and both
// selections alone, whichever side it is on.
TEST_P(TileReplacementStale, LeavesGridAndPictureAlone) {
    const StaleCase& c = GetParam();
    const std::vector<uint8_t> pixels = PictureBytes(map);
    const std::vector<uint8_t> store = state.Tiles;
    Select(c.TileA, c.TileB);
    reference::ReplaceTile(state, map, c.Direction);

    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 0, 1, 2}));
    EXPECT_EQ(state.Tiles, store);
    EXPECT_EQ(PictureBytes(map), pixels);
    EXPECT_EQ(state.TileA, c.SelectedAfter < 0 ? c.TileA : c.SelectedAfter);
    EXPECT_EQ(state.TileB, c.SelectedAfter < 0 ? c.TileB : c.SelectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, TileReplacementStale,
    ::testing::Values(StaleCase{"SurvivorAtTileCount", 3, 1, ReplaceDirection::BWithA, -1},
                      StaleCase{"SurvivorInsideStoreBeyondCount", 1, 700, ReplaceDirection::AWithB, -1},
                      StaleCase{"SurvivorBeyondStore", 5000, 0, ReplaceDirection::BWithA, -1},
                      StaleCase{"SurvivorFarBeyondStore", 0, 2147483647, ReplaceDirection::AWithB, -1},
                      StaleCase{"NegativeSurvivor", -1, 2, ReplaceDirection::BWithA, -1},
                      StaleCase{"ReplacedBeyondStore", 1, 5000, ReplaceDirection::BWithA, -1},
                      StaleCase{"ReplacedNegative", -7, 2, ReplaceDirection::AWithB, -1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TileReplacementStaleSlot, DoesNotJumpToACellThatMatchesTheClearedSlot) {
    // A free slot of the first block is cleared, and this map has an all-zero
    // cell. The grid is left alone, so the selections must not move to that
    // unrelated cell just because its bytes match the stale slot.
    TIndexedImage map = MapOfTiles(8, 3, 1, {A, A, B});
    for (int32_t y = 0; y < 8; ++y)
        std::fill_n(map.PixelRow(y) + 16, 8, uint8_t(0));
    EditingState state = StateWithTileSize(8);
    SliceMap(state, map);
    SortTilesByUse(state);
    const std::vector<uint8_t> pixels = PictureBytes(map);

    state.TileA = state.TileCount;
    state.TileB = 0;
    reference::ReplaceTile(state, map, ReplaceDirection::BWithA);

    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(PictureBytes(map), pixels);
    EXPECT_EQ(state.TileA, 2);
    EXPECT_EQ(state.TileB, 0);
}

TEST(TileReplacementWithoutMap, KeepsTheSelections) {
    TIndexedImage empty;
    EditingState state = StateWithTileSize(16);
    SliceMap(state, empty);
    state.TileA = 3;
    state.TileB = 5;
    reference::ReplaceTile(state, empty, ReplaceDirection::BWithA);

    EXPECT_EQ(state.TileCount, 0);
    EXPECT_EQ(state.TileCapacity, 1024);
    EXPECT_TRUE(state.TileMap.empty());
    EXPECT_EQ(state.TileA, 3);
    EXPECT_EQ(state.TileB, 5);
}

}  // namespace
}  // namespace quarvel
