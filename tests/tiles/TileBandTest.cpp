/*
 * Checks that two tile bands agree on a cell's bytes and hash where their pixels are equal, and
 * disagree where one byte differs. One band loads the upper row of cells, the other the copy below
 * it, and each cell copied out of the first is compared with the second. The check runs with both
 * kernel choices, and with the tile size fixed at compile time or given as 0 and passed at run
 * time.
 */
#include "tiles/TileBand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace quarvel {
namespace {

// A picture of `across` x 2 cells where the second row repeats the first,
// except that cell `changed` of the second row differs in its last byte.
TIndexedImage RepeatedRows(int32_t tileSize, int32_t across, int32_t changed, uint32_t seed) {
    TIndexedImage map;
    map.Resize(across * tileSize, 2 * tileSize);
    std::mt19937 dice(seed);
    for (int32_t y = 0; y < tileSize; ++y)
        for (int32_t x = 0; x < across * tileSize; ++x)
            map.PixelRow(y)[x] = uint8_t(dice() % 16);
    for (int32_t y = 0; y < tileSize; ++y)
        std::memcpy(map.PixelRow(tileSize + y), map.PixelRow(y), size_t(map.Width()));
    // With 8-pixel tiles and cell 5 this is row 15, x 47, so a comparison or hash that stops short
    // of a cell's end is caught.
    map.PixelRow(2 * tileSize - 1)[(changed + 1) * tileSize - 1] ^= 1;
    return map;
}

template <int32_t FixedSize>
void CheckBothRows(int32_t tileSize, BandKernels kernels) {
    const int32_t across = 7;  // odd, so the vector loops leave a last cell over
    const int32_t changed = 5;
    const TIndexedImage map = RepeatedRows(tileSize, across, changed, 11u + uint32_t(tileSize));
    TileBand<FixedSize> first(tileSize, across, kernels);
    TileBand<FixedSize> second(tileSize, across, kernels);
    first.Load(map, 0);
    second.Load(map, 1);
    for (int32_t column = 0; column < across; ++column) {
        std::vector<uint8_t> slot(first.TileBytes());
        first.CopyTo(size_t(column), slot.data());
        const bool same = column != changed;
        EXPECT_EQ(second.Equals(size_t(column), slot.data()), same) << "cell " << column;
        EXPECT_EQ(second.Hash(size_t(column)) == first.Hash(size_t(column)), same) << "cell " << column;
        // Different random cells must also hash apart within one row.
        for (int32_t other = 0; other < column; ++other)
            EXPECT_NE(first.Hash(size_t(column)), first.Hash(size_t(other))) << column << " vs " << other;
    }
}

TEST(TileBandTest, EqualCellsHashAlikeAndCompareEqualWithEveryKernel) {
    for (BandKernels kernels : {BandKernels::Fastest, BandKernels::Portable}) {
        SCOPED_TRACE(kernels == BandKernels::Fastest ? "fastest" : "portable");
        CheckBothRows<8>(8, kernels);
        CheckBothRows<16>(16, kernels);
        CheckBothRows<0>(5, kernels);
        CheckBothRows<0>(16, kernels);
    }
}

}  // namespace
}  // namespace quarvel
