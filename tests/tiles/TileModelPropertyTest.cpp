/*
 * Runs the slicing and sorting under test beside the reference versions in the literal namespace,
 * on 300 random maps, and expects equal tile numbering, grids and pixels after each step. Sorting
 * works on the state that slicing left, so both states are compared before it as well as after.
 * One generator with a fixed seed supplies map sizes, pools and pixels, so adding or moving a draw
 * changes the maps that follow.
 */
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TileTestMaps.h"

#include "support/LiteralTileModel.h"

#include <gtest/gtest.h>

#include <random>

namespace quarvel {
namespace {

using test::PutTile;
using test::StateWithTileSize;

// Random maps built from a small pool of tiles over a few palette indices, so
// that cells repeat and some pool tiles differ from others in a single byte.
class RandomMaps {
public:
    explicit RandomMaps(uint32_t seed) : random_(seed) {}

    TIndexedImage Next(int32_t tileSize, int32_t cellsX, int32_t cellsY, int32_t poolSize) {
        const std::vector<std::vector<uint8_t>> pool = MakePool(tileSize, poolSize);
        TIndexedImage map;
        map.Resize(cellsX * tileSize + Below(tileSize), cellsY * tileSize + Below(tileSize));
        // Noise goes in first and the whole cells are drawn over it, so it survives only in the
        // right and bottom strips, each 0 to tileSize - 1 pixels wide.
        for (int32_t y = 0; y < map.Height(); ++y)
            for (int32_t x = 0; x < map.Width(); ++x)
                map.PixelRow(y)[x] = uint8_t(Below(256));
        for (int32_t row = 0; row < cellsY; ++row)
            for (int32_t column = 0; column < cellsX; ++column)
                PutTile(map, column, row, pool[size_t(Below(poolSize))], tileSize);
        return map;
    }

    int32_t Below(int32_t bound) { return int32_t(random_() % uint32_t(bound)); }

private:
    std::vector<std::vector<uint8_t>> MakePool(int32_t tileSize, int32_t poolSize) {
        std::vector<std::vector<uint8_t>> pool;
        for (int32_t i = 0; i < poolSize; ++i) {
            std::vector<uint8_t> tile(size_t(tileSize) * size_t(tileSize));
            // Testing i first keeps Below(i) from dividing by zero. A flipped low bit leaves
            // values within 0 to 3, and flipping the same byte back can bring a duplicate into the
            // pool.
            if (i > 0 && Below(3) == 0) {
                tile = pool[size_t(Below(i))];
                tile[size_t(Below(int32_t(tile.size())))] ^= 1;
            } else {
                for (uint8_t& byte : tile)
                    byte = uint8_t(Below(4));
            }
            pool.push_back(tile);
        }
        return pool;
    }

    std::mt19937 random_;
};

void ExpectSameModel(const EditingState& fast, const EditingState& reference, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(fast.MapTilesX, reference.MapTilesX);
    EXPECT_EQ(fast.MapTilesY, reference.MapTilesY);
    EXPECT_EQ(fast.TileCount, reference.TileCount);
    EXPECT_EQ(fast.TileCapacity, reference.TileCapacity);
    EXPECT_EQ(fast.TileMap, reference.TileMap);
    const size_t used = size_t(reference.TileCount) * size_t(TileBytes(reference));
    // Stops here if the store is too short, since std::equal would read past its end. Bytes beyond
    // the used tiles are not compared.
    ASSERT_GE(fast.Tiles.size(), used);
    EXPECT_TRUE(std::equal(reference.Tiles.begin(), reference.Tiles.begin() + std::ptrdiff_t(used),
                           fast.Tiles.begin()));
}

TEST(TileModelProperty, FastSlicingAndSortingNumberLikeTheLinearSearchAndExchangeSort) {
    RandomMaps maps(20240611);
    for (int32_t round = 0; round < 300; ++round) {
        // True for rounds 49, 99 and so on to 299: 1600 cells then draw from 3000 pool tiles.
        const bool crowded = round % 50 == 49;  // crosses the first store block
        // Mostly the two sizes the editor offers, now and then another one.
        const int32_t tileSize = round % 10 == 9 ? 3 + maps.Below(14) : maps.Below(2) == 0 ? 8 : 16;
        const int32_t cellsX = crowded ? 40 : 1 + maps.Below(12);
        const int32_t cellsY = crowded ? 40 : 1 + maps.Below(12);
        const int32_t poolSize = crowded ? 3000 : 1 + maps.Below(10);
        const TIndexedImage map = maps.Next(tileSize, cellsX, cellsY, poolSize);

        EditingState fast = StateWithTileSize(tileSize);
        EditingState reference = StateWithTileSize(tileSize);
        SliceMap(fast, map);
        literal::SliceMap(reference, map);
        ExpectSameModel(fast, reference, "sliced, round " + std::to_string(round));

        SortTilesByUse(fast);
        literal::SortTilesByUse(reference);
        ExpectSameModel(fast, reference, "sorted, round " + std::to_string(round));
        // A failed assertion leaves only the helper, so the loop has to be ended here.
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace
}  // namespace quarvel
