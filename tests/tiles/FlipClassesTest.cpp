/*
 * Checks how tiles that are mirror images of one another are grouped into classes. FindFlipClasses
 * names a representative for each class and the orientation that turns it into each member;
 * MapOfFlipClasses builds a map from those classes with an orientation for each cell. The tests
 * draw tiles back through OrientTile and compare the pixels, so a wrong orientation shows up even
 * where the class numbers are right.
 */
#include "tiles/FlipClasses.h"

#include "tiles/EditingState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quarvel {
namespace {

using Tile = std::vector<uint8_t>;

Tile Oriented(const Tile& tile, int32_t size, Orientation orientation) {
    Tile out(tile.size());
    // OrientTile writes into a separate buffer, which must already have the tile's full size.
    OrientTile(tile.data(), size, orientation, out.data());
    return out;
}

// A store of the given tiles in that order, one cell each.
EditingState StoreOf(const std::vector<Tile>& tiles, int32_t size) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = size;
    state.TileCount = int32_t(tiles.size());
    state.TileCapacity = state.TileCount;
    state.MapTilesX = state.TileCount;
    state.MapTilesY = 1;
    for (size_t t = 0; t < tiles.size(); ++t) {
        state.Tiles.insert(state.Tiles.end(), tiles[t].begin(), tiles[t].end());
        // Cell t shows tile t, so the grid is one row as wide as the store.
        state.TileMap.push_back(uint16_t(t));
    }
    return state;
}

// An 8 x 8 tile with no symmetry at all: every flip gives another tile.
Tile Asymmetric(uint8_t seed) {
    // The remainder is taken before the seed is added. The corners are seed, seed + 49, seed + 26
    // and seed + 14, all different, so no flip can give the same tile. The lowest pixel equals the
    // seed, and flips only move pixels, so tiles with different seeds such as 1, 50 and 90 never
    // share a class.
    Tile tile(64);
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = uint8_t(seed + i * 7 % 61);
    return tile;
}

TEST(FlipClasses, OrientingTwiceTheSameWayGivesTheTileBackAndBothIsHorizontalThenVertical) {
    const Tile tile = Asymmetric(3);
    for (Orientation o : {Orientation::AsIs, Orientation::Horizontal, Orientation::Vertical, Orientation::Both})
        EXPECT_EQ(Oriented(Oriented(tile, 8, o), 8, o), tile);
    EXPECT_EQ(Oriented(tile, 8, Orientation::Both),
              Oriented(Oriented(tile, 8, Orientation::Horizontal), 8, Orientation::Vertical));
    const Tile h = Oriented(tile, 8, Orientation::Horizontal);
    // A horizontal flip reverses each row within itself: pixel 0 comes from 7 and pixel 8, the
    // start of the second row, from 15. The vertical flip below brings the last row, starting at
    // 56, to the top.
    EXPECT_EQ(h[0], tile[7]);
    EXPECT_EQ(h[8], tile[15]);
    const Tile v = Oriented(tile, 8, Orientation::Vertical);
    EXPECT_EQ(v[0], tile[56]);
}

TEST(FlipClasses, TilesMirroredEveryWayCountOnceAndNameTheirOrientation) {
    const Tile a = Asymmetric(1);
    const Tile b = Asymmetric(100);
    Tile symmetric(64, 9);  // equal to all its flips: a class of its own
    const std::vector<Tile> tiles = {a, Oriented(a, 8, Orientation::Vertical), b, symmetric,
                                     Oriented(a, 8, Orientation::Both), Oriented(b, 8, Orientation::Horizontal),
                                     Oriented(a, 8, Orientation::Horizontal)};
    const FlipClasses classes = FindFlipClasses(StoreOf(tiles, 8));

    EXPECT_EQ(classes.Count, 3);
    // Classes are numbered in the order their first tile appears, and that tile is the
    // representative: a is tile 0, b tile 2 and the symmetric one tile 3.
    EXPECT_EQ(classes.ClassOf, (std::vector<int32_t>{0, 0, 1, 2, 0, 1, 0}));
    EXPECT_EQ(classes.Representative, (std::vector<int32_t>{0, 2, 3}));
    // Every orientation would fit the symmetric tile, but AsIs is expected for it.
    EXPECT_EQ(classes.FromRepresentative,
              (std::vector<Orientation>{Orientation::AsIs, Orientation::Vertical, Orientation::AsIs,
                                        Orientation::AsIs, Orientation::Both, Orientation::Horizontal,
                                        Orientation::Horizontal}));
    for (size_t t = 0; t < tiles.size(); ++t) {
        // Orientations lead from the representative to the member. As each flip undoes itself, the
        // same value also leads back.
        const Tile& representative = tiles[size_t(classes.Representative[size_t(classes.ClassOf[t])])];
        EXPECT_EQ(Oriented(representative, 8, classes.FromRepresentative[t]), tiles[t]) << "tile " << t;
    }
}

TEST(FlipClasses, TheMapOfClassesDrawsBackEveryCell) {
    Tile a(256);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = uint8_t(i * 13 % 251);
    const std::vector<Tile> tiles = {a, Oriented(a, 16, Orientation::Both), Tile(256, 4),
                                     Oriented(a, 16, Orientation::Horizontal)};
    EditingState state = StoreOf(tiles, 16);
    // Tiles now repeat and appear out of order, so cell and tile numbers no longer agree. Tiles 0,
    // 1 and 3 fall into class 0 and tile 2 into class 1, which turns this grid into 0, 1, 0, 0, 0,
    // 0.
    state.TileMap = {3, 2, 1, 0, 0, 1};
    state.MapTilesX = 3;
    state.MapTilesY = 2;

    const FlipClassMap map = MapOfFlipClasses(state, FindFlipClasses(state));
    EXPECT_EQ(map.State.TileCount, 2);
    EXPECT_EQ(map.State.TileMap, (std::vector<uint16_t>{0, 1, 0, 0, 0, 0}));
    ASSERT_EQ(map.CellOrientations.size(), state.TileMap.size());
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        // The slot comes from the reduced store, while the expected pixels come from the original
        // tile. Cell 0 showed tile 3, so its class tile must be drawn flipped horizontally.
        const uint8_t* slot = TileSlot(map.State, map.State.TileMap[cell]);
        const Tile drawn = Oriented(Tile(slot, slot + 256), 16, map.CellOrientations[cell]);
        EXPECT_EQ(drawn, tiles[state.TileMap[cell]]) << "cell " << cell;
    }
}

TEST(FlipClasses, AStoreWithoutMirrorsHasOneClassPerTile) {
    const FlipClasses classes = FindFlipClasses(StoreOf({Asymmetric(1), Asymmetric(50), Asymmetric(90)}, 8));
    EXPECT_EQ(classes.Count, 3);
    EXPECT_EQ(classes.Representative, (std::vector<int32_t>{0, 1, 2}));
    // An empty store is valid input and gives no classes.
    EXPECT_EQ(FindFlipClasses(StoreOf({}, 8)).Count, 0);
}

}  // namespace
}  // namespace quarvel
