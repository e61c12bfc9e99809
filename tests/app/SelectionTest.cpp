/*
 * Sends mouse presses and drags to the map view and the tile sheet and checks which tiles become
 * selections A and B. The left button sets A and the right button sets B, and a position that hits
 * no tile leaves the selection alone. The shared fixture imports a map of seven tiles in eight
 * cells, so the expected tile numbers follow from the letters. The last test uses a window without
 * a map.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// Row 0: A B A C, row 1: D E F G, and an 8-pixel strip at the right that
// belongs to no cell. Ordered by use: A 0, then B to G as 1 to 6.
class MapSelection : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = window.WriteMap("map.bmp", LetterMapImage(16, 4, "ABACDEFG", 8));
        window.Import(path);
        ASSERT_TRUE(window.Dialogs->Errors.empty());
        ASSERT_EQ(window.State().TileCount, 7);
        map = window.Control("ImageMap");
        sheet = window.Control("ImageTileset");
        // The strip is shown although it holds no cell: (4 * 16 + 8) * 2 = 144 wide, and two rows
        // give 2 * 16 * 2 = 64 high.
        ASSERT_EQ(map->size(), QSize(144, 64));
    }

    TWindowFixture window;
    QWidget* map = nullptr;
    QWidget* sheet = nullptr;
};

struct PointerCase {
    QPoint At;
    int Expected;  // -1: the selection stays as it was
};

TEST_F(MapSelection, LeftPressSelectsTileAWithTruncatingDivision) {
    // Zoom 2 and 16-pixel tiles: a cell is 32 view pixels; quotients truncate
    // toward zero, so up to 31 pixels left of or above the view is column or row 0.
    const PointerCase cases[] = {
        {{0, 0}, 0},    {{31, 31}, 0},  {{32, 0}, 1},   {{-31, 0}, 0},  {{-32, 0}, -1}, {{0, -31}, 0},
        {{0, -32}, -1}, {{70, 40}, 5},  {{127, 0}, 2},  {{130, 5}, -1}, {{0, 64}, -1},  {{143, 63}, -1},
    };
    // Each round first selects tile G, at column 101 / 32 = 3 and row 37 / 32 = 1. No case expects
    // 6, so a 6 afterwards means that the press was ignored.
    for (const PointerCase& pointer : cases) {
        Click(map, Qt::LeftButton, {101, 37});
        ASSERT_EQ(window.State().TileA, 6);
        Click(map, Qt::LeftButton, pointer.At);
        EXPECT_EQ(window.State().TileA, pointer.Expected < 0 ? 6 : pointer.Expected)
            << pointer.At.x() << "," << pointer.At.y();
        EXPECT_EQ(window.State().TileB, 0);
    }
}

TEST_F(MapSelection, RightPressSelectsTileBAndBothButtonsSelectBoth) {
    Click(map, Qt::RightButton, {40, 2});
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 1);
    EXPECT_EQ(window.Text("LabelInfoTileB"), "Id:1 (1 entries)");

    // Both buttons are held and the right one is the last to go down; the press then sets A and B
    // together to cell (3, 1), tile G.
    Press(map, Qt::LeftButton | Qt::RightButton, {100, 40}, Qt::RightButton);
    Release(map, Qt::NoButton, {100, 40}, Qt::RightButton);
    EXPECT_EQ(window.State().TileA, 6);
    EXPECT_EQ(window.State().TileB, 6);
    EXPECT_EQ(window.Text("LabelInfoTileA"), "Id:6 (1 entries)");
    EXPECT_EQ(window.Text("LabelInfoTileA"), window.Text("LabelInfoTileB"));
}

TEST_F(MapSelection, LeftDragFollowsThePointerOutsideTheView) {
    Press(map, Qt::LeftButton, {40, 2}, Qt::LeftButton);
    EXPECT_EQ(window.State().TileA, 1);
    // The drag goes to cell (2, 1), tile F. Then -40 / 32 = -1 is no column and F stays, while -20
    // / 32 truncates to column 0 and selects D, tile 3.
    Move(map, Qt::LeftButton, {70, 40});
    EXPECT_EQ(window.State().TileA, 5);
    Move(map, Qt::LeftButton, {-40, 40});
    EXPECT_EQ(window.State().TileA, 5);
    Move(map, Qt::LeftButton, {-20, 40});
    EXPECT_EQ(window.State().TileA, 3);
    // A move with no button held must not select, even over a valid cell such as B.
    Move(map, Qt::NoButton, {40, 2});
    EXPECT_EQ(window.State().TileA, 3);
    Release(map, Qt::NoButton, {-20, 40}, Qt::LeftButton);
    EXPECT_EQ(window.State().TileA, 3);
    EXPECT_EQ(window.State().TileB, 0);
}

TEST_F(MapSelection, SelectionMarksTheMapAndTheSheet) {
    Click(map, Qt::LeftButton, {40, 2});
    // Pixel (1, 0) of every cell of tile 1 carries A's cursor index.
    const TIndexedImage shown = window.ShownMap();
    EXPECT_EQ(shown.PixelRow(0)[16 + 1], 255);
    EXPECT_EQ(shown.PixelRow(0)[1], 254);  // B still on tile 0
    EXPECT_EQ(window.Pictures().ImageTileset.PixelRow(0)[16 + 1], 255);
    // Index 2 is tile 1's own colour at this pixel; the map and the sheet show 255 there.
    EXPECT_EQ(window.Pictures().ImageTileA.PixelRow(0)[1], 2);  // the close-up is plain
}

TEST_F(MapSelection, SheetPressSelectsTheTileUnderThePointer) {
    // More than seven columns are needed so that x = 7 * 32 + 1 is still on the sheet but past the
    // last tile, number 6.
    const int columns = sheet->width() / 32;
    ASSERT_GT(columns, 7);
    EXPECT_EQ(sheet->size(), QSize(columns * 32, 32));
    // Unlike on the map, one pixel left of or above the sheet already counts as outside: {-1, 5}
    // selects nothing, where the map would take column 0.
    const PointerCase cases[] = {
        {{5 * 32 + 3, 10}, 5}, {{31, 31}, 0},       {{32, 0}, 1},           {{7 * 32 + 1, 5}, -1},
        {{-1, 5}, -1},         {{3, -1}, -1},       {{columns * 32, 5}, -1}, {{3, 32}, -1},
    };
    for (const PointerCase& pointer : cases) {
        Click(sheet, Qt::LeftButton, {6 * 32, 0});
        ASSERT_EQ(window.State().TileA, 6);
        Click(sheet, Qt::LeftButton, pointer.At);
        EXPECT_EQ(window.State().TileA, pointer.Expected < 0 ? 6 : pointer.Expected)
            << pointer.At.x() << "," << pointer.At.y();
    }
    Click(sheet, Qt::RightButton, {2 * 32, 0});
    EXPECT_EQ(window.State().TileB, 2);
}

TEST_F(MapSelection, SheetDragIgnoresPositionsOutsideTheSheet) {
    Press(sheet, Qt::RightButton, {32, 0}, Qt::RightButton);
    // (4 * 32 + 5) / 32 = 4 selects tile 4. The next move, to x = -5, keeps it.
    Move(sheet, Qt::RightButton, {4 * 32 + 5, 5});
    EXPECT_EQ(window.State().TileB, 4);
    Move(sheet, Qt::RightButton, {-5, 5});
    EXPECT_EQ(window.State().TileB, 4);
    Release(sheet, Qt::NoButton, {-5, 5}, Qt::RightButton);
    EXPECT_EQ(window.State().TileA, 0);
}

// The views are empty here, so a press at their origin must neither change a selection nor report
// an error.
TEST(EmptyMapSelection, NothingCanBeSelectedWithoutAMap) {
    TWindowFixture window;
    Click(window.Control("ImageMap"), Qt::LeftButton, {0, 0});
    Click(window.Control("ImageTileset"), Qt::RightButton, {0, 0});
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.State().TileB, 0);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
}

}  // namespace
}  // namespace quarvel::test
