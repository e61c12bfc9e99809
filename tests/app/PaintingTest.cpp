#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// 16-pixel tiles, so one tile pixel is 16 x 16 pixels of a close-up.
QPoint TilePixel(int column, int row) { return {column * 16 + 5, row * 16 + 7}; }

// Tile 0 is solid 1; tile 1 is solid 1 but for pixel (0, 0), which holds 2;
// tile 2 is solid 3. Map: 0 0 1 2, so the numbering by use is 0, 1, 2.
class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> almost = SolidTile(16, 1);
        almost[0] = 2;
        const TIndexedImage image = TileMapImage(16, 4, {0, 0, 1, 2}, {SolidTile(16, 1), almost, SolidTile(16, 3)});
        window.Import(window.WriteMap("map.bmp", image));
        ASSERT_EQ(window.State().TileCount, 3);
        tileA = window.Control("ImageTileA");
        tileB = window.Control("ImageTileB");
        map = window.Control("ImageMap");
    }

    uint8_t Stored(int32_t tile, int column, int row) const {
        return window.State().Tiles[size_t(tile * 256 + row * 16 + column)];
    }

    TWindowFixture window;
    QWidget* tileA = nullptr;
    QWidget* tileB = nullptr;
    QWidget* map = nullptr;
};

TEST_F(Painting, RightButtonPicksThePenColor) {
    Click(map, Qt::RightButton, {4 * 32 - 1, 0});  // tile 2 as B
    ASSERT_EQ(window.State().TileB, 2);
    Press(tileB, Qt::RightButton, TilePixel(3, 3), Qt::RightButton);
    EXPECT_EQ(window.PenColor(), 3);
    Release(tileB, Qt::NoButton, TilePixel(3, 3), Qt::RightButton);
    EXPECT_EQ(window.PenColor(), 3);
    EXPECT_EQ(window.State().TileCount, 3);
}

TEST_F(Painting, LeftButtonPaintsCloseUpsAtOnceAndTheMapOnRelease) {
    Click(tileA, Qt::RightButton, TilePixel(0, 0));
    ASSERT_EQ(window.PenColor(), 1);
    Click(map, Qt::RightButton, {4 * 32 - 1, 0});
    Click(tileB, Qt::RightButton, TilePixel(0, 0));
    ASSERT_EQ(window.PenColor(), 3);

    // Pixels whose x + y is even are not covered by the cursor dither.
    Press(tileA, Qt::LeftButton, TilePixel(4, 6), Qt::LeftButton);
    EXPECT_EQ(Stored(0, 4, 6), 3);
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(6)[4], 3);
    // The map picture follows only at the release.
    EXPECT_EQ(window.Pictures().ImageMap.PixelRow(6)[4], 1);
    Move(tileA, Qt::LeftButton, TilePixel(6, 6));
    EXPECT_EQ(Stored(0, 6, 6), 3);
    Release(tileA, Qt::NoButton, TilePixel(6, 6), Qt::LeftButton);
    // Both cells of tile 0 now show the stroke.
    for (int cell : {0, 1}) {
        EXPECT_EQ(window.Pictures().ImageMap.PixelRow(6)[cell * 16 + 4], 3) << cell;
        EXPECT_EQ(window.Pictures().ImageMap.PixelRow(6)[cell * 16 + 6], 3) << cell;
        EXPECT_EQ(window.Pictures().ImageMap.PixelRow(6)[cell * 16 + 8], 1) << cell;
    }
    EXPECT_EQ(window.State().TileCount, 3);
}

// Each event counts for the buttons held at that moment: a right button
// pressed and released during a left-button stroke leaves it one stroke.
TEST_F(Painting, ASecondButtonDuringAStrokeLeavesItPaintingToTheEnd) {
    Click(map, Qt::RightButton, {4 * 32 - 1, 0});  // tile 2 (solid 3) as B
    Click(tileB, Qt::RightButton, TilePixel(0, 0));
    ASSERT_EQ(window.PenColor(), 3);

    Press(tileA, Qt::LeftButton, TilePixel(0, 0), Qt::LeftButton);
    Press(tileA, Qt::LeftButton | Qt::RightButton, TilePixel(0, 0), Qt::RightButton);
    Release(tileA, Qt::LeftButton, TilePixel(0, 0), Qt::RightButton);
    Move(tileA, Qt::LeftButton, TilePixel(1, 0));
    Move(tileA, Qt::LeftButton, TilePixel(2, 0));
    Release(tileA, Qt::NoButton, TilePixel(2, 0), Qt::LeftButton);
    for (int column : {0, 1, 2})
        EXPECT_EQ(window.Pictures().ImageMap.PixelRow(0)[column], 3) << column;
    EXPECT_EQ(window.Pictures().ImageMap.PixelRow(0)[3], 1);
    EXPECT_EQ(window.Form->EditorDocument().UndoName(), "Paint tile 0");
}

// A stroke belongs to the close-up it began on: a right-button drag from
// close-up A that ends over close-up B picks nothing on B, on the way or at
// the release.
TEST_F(Painting, ARightDragOntoTheOtherCloseUpPicksNothingThere) {
    window.Show();
    Click(map, Qt::RightButton, {4 * 32 - 1, 0});  // tile 2 (solid 3) as B
    Press(tileA, Qt::RightButton, TilePixel(0, 0), Qt::RightButton);
    ASSERT_EQ(window.PenColor(), 1);
    const QPoint global = tileB->mapToGlobal(TilePixel(3, 3));
    ASSERT_EQ(window.Form->childAt(window.Form->mapFromGlobal(global)), tileB);
    const QPoint overB = tileA->mapFromGlobal(global);
    Move(tileA, Qt::RightButton, overB);
    EXPECT_EQ(window.PenColor(), 1);
    Release(tileA, Qt::NoButton, overB, Qt::RightButton);
    EXPECT_EQ(window.PenColor(), 1);
    EXPECT_EQ(window.State().TileCount, 3);
}

TEST_F(Painting, DragPaintsOnlyWithinOneTilePixelOutsideTheCloseUp) {
    Press(tileA, Qt::RightButton, TilePixel(0, 0), Qt::RightButton);
    Release(tileA, Qt::NoButton, TilePixel(0, 0), Qt::RightButton);
    Click(map, Qt::LeftButton, {4 * 32 - 1, 0});  // paint tile 2 (solid 3) with 1
    ASSERT_EQ(window.State().TileA, 2);

    Press(tileA, Qt::LeftButton, TilePixel(0, 5), Qt::LeftButton);
    Move(tileA, Qt::LeftButton, {-10, 6 * 16});  // less than one tile pixel left: column 0
    Move(tileA, Qt::LeftButton, {-20, 9 * 16});  // farther out: nothing
    Move(tileA, Qt::LeftButton, {300, 9 * 16});  // right of the close-up: nothing
    EXPECT_EQ(Stored(2, 0, 5), 1);
    EXPECT_EQ(Stored(2, 0, 6), 1);
    EXPECT_EQ(Stored(2, 0, 9), 3);
    EXPECT_EQ(Stored(2, 15, 9), 3);
    Release(tileA, Qt::NoButton, {300, 9 * 16}, Qt::LeftButton);
    EXPECT_EQ(window.Pictures().ImageMap.PixelRow(6)[3 * 16], 1);
}

TEST_F(Painting, BothButtonsPaintAndReadBackTheSamePen) {
    Click(tileB, Qt::RightButton, TilePixel(4, 4));
    ASSERT_EQ(window.PenColor(), 1);
    Click(map, Qt::LeftButton, {4 * 32 - 1, 0});
    Press(tileA, Qt::LeftButton, TilePixel(2, 2), Qt::LeftButton);
    Move(tileA, Qt::LeftButton | Qt::RightButton, TilePixel(3, 2));
    EXPECT_EQ(Stored(2, 3, 2), 1);
    EXPECT_EQ(window.PenColor(), 1);
    Release(tileA, Qt::NoButton, TilePixel(3, 2), Qt::LeftButton);
}

TEST_F(Painting, TileBShowsInBothCloseUpsWhenBothSelectTheSameTile) {
    Click(map, Qt::RightButton, {5, 5});
    ASSERT_EQ(window.State().TileA, window.State().TileB);
    Click(map, Qt::LeftButton, {4 * 32 - 1, 0});
    Click(tileA, Qt::RightButton, TilePixel(0, 0));  // pen 3
    Click(map, Qt::LeftButton, {5, 5});
    Press(tileB, Qt::LeftButton, TilePixel(9, 9), Qt::LeftButton);
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(9)[9], 3);
    EXPECT_EQ(window.Pictures().ImageTileB.PixelRow(9)[9], 3);
    Release(tileB, Qt::NoButton, TilePixel(9, 9), Qt::LeftButton);
}

TEST_F(Painting, PaintingATileIntoAnotherMergesThemOnRelease) {
    Click(map, Qt::LeftButton, {2 * 32 + 3, 3});  // tile 1: solid 1 but for one pixel
    ASSERT_EQ(window.State().TileA, 1);
    Click(tileB, Qt::RightButton, TilePixel(8, 8));  // pen 1 from tile 0
    ASSERT_EQ(window.PenColor(), 1);
    Press(tileA, Qt::LeftButton, TilePixel(0, 0), Qt::LeftButton);
    EXPECT_EQ(window.State().TileCount, 3);
    Release(tileA, Qt::NoButton, TilePixel(0, 0), Qt::LeftButton);
    EXPECT_EQ(window.State().TileCount, 2);
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles");
    EXPECT_EQ(window.Text("LabelInfoTileB"), "Id:0 (3 entries)");
}

TEST(PaintingWithoutTiles, StrokeOnTheClearedSlotIsDroppedAtRelease) {
    TWindowFixture window;
    window.Import(window.WriteMap("solid.bmp", LetterMapImage(16, 1, "C")));
    QWidget* tileA = window.Control("ImageTileA");
    Click(tileA, Qt::RightButton, TilePixel(1, 1));
    ASSERT_EQ(window.PenColor(), 3);
    // A picture smaller than one tile has no cells and no tiles.
    window.Import(window.WriteMap("small.bmp", LetterMapImage(8, 1, "A")));
    ASSERT_EQ(window.State().TileCount, 0);

    Press(tileA, Qt::LeftButton, TilePixel(1, 1), Qt::LeftButton);
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(1)[1], 3);
    Release(tileA, Qt::NoButton, TilePixel(1, 1), Qt::LeftButton);
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(1)[1], 0);
    EXPECT_EQ(window.State().TileCount, 0);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
}

}  // namespace
}  // namespace quarvel::test
