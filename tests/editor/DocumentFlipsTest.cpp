#include "editor/Document.h"
#include "imaging/PictureFile.h"
#include "support/TempFolder.h"
#include "support/ViewSettingChanges.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

// 4 x 2 cells of 8 pixels: one asymmetric tile in its four orientations,
// twice over.
TIndexedImage FourOrientations() {
    TIndexedImage map;
    map.Resize(32, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const int how = x / 8 % 4;
            const int32_t sx = (how & 1) ? 7 - x % 8 : x % 8;
            const int32_t sy = (how & 2) ? 7 - y % 8 : y % 8;
            map.PixelRow(y)[x] = uint8_t(sy * 8 + sx);
        }
    return map;
}

TEST(DocumentFlips, TheCountShowsTheFlipClassesBesideTheTilesOnlyWhenAsked) {
    const test::TempFolder folder;
    const std::string path = folder.File("flips.bmp");
    WritePictureFile(FourOrientations(), path);
    Document document;
    document.Load(path);
    document.ChangeTileSize(8);
    EXPECT_EQ(document.CurrentInfo().Info, "4 tiles");

    EXPECT_EQ(test::SetCountFlips(document, true).value().Info.Info, "4 tiles (1 with flips)");
    EXPECT_EQ(test::SetTileBudget(document, 2).value().Info.Info, "4 tiles (1 with flips) (budget 2)");
    // The sheet and the numbering stay those of the byte-exact tiles.
    EXPECT_EQ(document.State().TileCount, 4);

    test::SetCountFlips(document, false);
    test::SetTileBudget(document, std::nullopt);
    EXPECT_EQ(document.CurrentInfo().Info, "4 tiles");
}

}  // namespace
}  // namespace quarvel
