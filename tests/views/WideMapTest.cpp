/*
 * Checks very wide pictures from end to end: a generated 40000 x 240 strip is written, read back,
 * cut into tiles, sorted, redrawn and exported, once per file format. The strip is built so that
 * the tile count and grid size are known beforehand. A second test probes the BMP reader directly
 * with in-memory files at and just beyond its size limits.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/PictureFile.h"
#include "support/BmpBuilder.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/EditingState.h"
#include "views/DrawMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quarvel {
namespace {

// A side-scrolling level: 5000 x 30 cells of 8 pixels whose cell (x, y)
// shows tile (x * 7 + y) % 50, each tile a pattern of its own.
TIndexedImage Strip() {
    TIndexedImage image;
    image.Resize(40000, 240);
    PaletteColors palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
    image.WritePalette(palette);
    for (int32_t y = 0; y < 240; ++y) {
        uint8_t* row = image.PixelRow(y);
        for (int32_t x = 0; x < 40000; ++x) {
            const int tile = (x / 8 * 7 + y / 8) % 50;
            // Each tile gets its own band of five values, so no two tiles can match: tile 49 uses
            // 245 to 249, which still fits a byte.
            row[x] = uint8_t(tile * 5 + (x % 8 + y % 8 * 3) % 5);
        }
    }
    return image;
}

bool SamePixels(const TIndexedImage& a, const TIndexedImage& b) {
    // The sizes are compared first, so memcmp runs only when both images hold the same number of
    // pixels.
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Palette() == b.Palette() &&
           std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height())) == 0;
}

TEST(WideMap, AStripOf40000By240IsReadSlicedAndExported) {
    test::BmpTempFolder folder;
    const TIndexedImage strip = Strip();
    for (const char* name : {"level.bmp", "level.png"}) {
        const std::string path = folder.File(name);
        WritePictureFile(strip, path);
        const TIndexedImage map = ReadPictureFile(path);
        // Stops the whole test on a mismatch, since the later checks build on this map.
        ASSERT_TRUE(SamePixels(map, strip)) << name;

        EditingState state;
        SetStartDefaults(state);
        // Set after the defaults so that they cannot replace it; 40000 / 8 and 240 / 8 give the
        // 5000 x 30 grid expected below.
        state.TileSize = 8;
        SliceMap(state, map);
        SortTilesByUse(state);
        EXPECT_EQ(state.MapTilesX, 5000) << name;
        EXPECT_EQ(state.MapTilesY, 30) << name;
        EXPECT_EQ(state.TileCount, 50) << name;

        // Written back from the tiles, the picture is the strip again.
        TIndexedImage redrawn = map;
        DrawMap(state, redrawn, false, DisplayMode::None, DisplayMode::None);
        const std::string exported = folder.File(std::string("exported-") + name);
        WritePictureFile(redrawn, exported);
        EXPECT_EQ(test::ReadFileBytes(exported), test::ReadFileBytes(path)) << name;
    }
}

TEST(WideMap, SidesUpToTwoToTheTwentiethAreAccepted) {
    std::vector<uint8_t> row(1 << 20);
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = uint8_t(x % 3);
    const std::vector<uint8_t> widest = test::BmpBuilder()
                                            .Size(1 << 20, 1)
                                            .Colors(test::DistinctColors(3))
                                            .Pixels(row)
                                            .Build();
    const TIndexedImage image = ReadBmpBytes(widest.data(), widest.size(), "widest.bmp");
    EXPECT_EQ(image.Width(), 1 << 20);
    // The last column, 1048575, is divisible by 3, so index 0 is expected.
    EXPECT_EQ(image.PixelRow(0)[(1 << 20) - 1], ((1 << 20) - 1) % 3);

    const std::vector<uint8_t> wider = test::BmpBuilder().Size((1 << 20) + 1, 1).Build();
    EXPECT_THROW(ReadBmpBytes(wider.data(), wider.size(), "wider.bmp"), FileError);
    // Neither side exceeds 2^20 here, but the product is one full row more than 2^28 pixels.
    const std::vector<uint8_t> tooMany = test::BmpBuilder().Size(1 << 20, 257).Build();
    EXPECT_THROW(ReadBmpBytes(tooMany.data(), tooMany.size(), "many.bmp"), FileError);
}

}  // namespace
}  // namespace quarvel
