// The window paints only the views a command changed, and the map view lays
// the overlays over the plain map where it shows it.

#include "GuiTestSupport.h"

#include "app/TZoomedImage.h"

#include <gtest/gtest.h>

#include <QImage>

namespace quarvel::test {
namespace {

// Row 0: A B A C, row 1: D E F G; ordered by use: A 0, then B to G as 1 to 6.
class RedrawCost : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = window.WriteMap("map.bmp", LetterMapImage(16, 4, "ABACDEFG"));
        window.Import(path);
        ASSERT_EQ(window.State().TileCount, 7);
        window.Show();
        map = window.Control<TZoomedImage>("ImageMap");
        sheet = window.Control<TZoomedImage>("ImageTileset");
        closeUpA = window.Control<TZoomedImage>("ImageTileA");
        closeUpB = window.Control<TZoomedImage>("ImageTileB");
        QApplication::processEvents();
    }

    uint64_t Paints() const { return map->Paints() + sheet->Paints() + closeUpA->Paints() + closeUpB->Paints(); }

    TWindowFixture window;
    TZoomedImage* map = nullptr;
    TZoomedImage* sheet = nullptr;
    TZoomedImage* closeUpA = nullptr;
    TZoomedImage* closeUpB = nullptr;
};

TEST_F(RedrawCost, ADragInsideOneCellPaintsNothing) {
    // Cell (1, 1) is tile E; a zoomed cell is 32 view pixels.
    Press(map, Qt::LeftButton, {32 + 2, 32 + 2}, Qt::LeftButton);
    QApplication::processEvents();
    const int32_t tile = window.State().TileA;
    ASSERT_NE(tile, 0);
    const uint64_t paints = Paints();
    const uint64_t mapPaints = map->Paints();
    ASSERT_GT(mapPaints, 0u) << "the offscreen window paints its views";
    const uint64_t redraws = window.Pictures().Drawn.Redraws;

    for (int step = 0; step < 30; ++step) {
        Move(map, Qt::LeftButton, {32 + step, 32 + 31 - step});
        QApplication::processEvents();
    }
    EXPECT_EQ(window.State().TileA, tile);
    EXPECT_EQ(window.Pictures().Drawn.Redraws, redraws);
    EXPECT_EQ(Paints(), paints);

    // Leaving the cell for another tile draws again.
    Move(map, Qt::LeftButton, {2, 2});
    QApplication::processEvents();
    EXPECT_EQ(window.State().TileA, 0);
    EXPECT_EQ(window.Pictures().Drawn.Redraws, redraws + 1);
    EXPECT_GT(map->Paints(), mapPaints);
    Release(map, Qt::NoButton, {2, 2}, Qt::LeftButton);
}

TEST_F(RedrawCost, AMapZoomPaintsNeitherTheSheetNorTheCloseUps) {
    const uint64_t sheetPaints = sheet->Paints();
    const uint64_t closeUpPaints = closeUpA->Paints() + closeUpB->Paints();
    const uint64_t mapPaints = map->Paints();
    const uint64_t cuts = window.Pictures().Drawn.Cuts;
    QTest::mouseClick(window.Button("SpeedButtonMap3x"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(map->size(), QSize(64 * 3, 32 * 3));
    EXPECT_GT(map->Paints(), mapPaints);
    EXPECT_EQ(sheet->Paints(), sheetPaints);
    EXPECT_EQ(closeUpA->Paints() + closeUpB->Paints(), closeUpPaints);
    EXPECT_EQ(window.Pictures().Drawn.Cuts, cuts);
}

// What reaches the screen: the map view paints A's cursor colour over the
// cells of tile A, while the map picture itself stays plain.
TEST_F(RedrawCost, TheMapViewPaintsTheOverlaysOverThePlainPicture) {
    Click(map, Qt::LeftButton, {32 + 2, 2});  // B, tile 1
    const QImage shown = map->grab().toImage();
    // Pixel (1, 0) of cell 1 is dithered; at zoom 2 it covers view (34..35, 0..1).
    EXPECT_EQ(QColor(shown.pixel(34, 0)), QColor(0, 255, 0));  // clLime
    EXPECT_EQ(window.Pictures().ImageMap.PixelRow(0)[16 + 1], 2);
    // Pixel (0, 0) keeps the tile's own colour.
    const Rgb own = window.Pictures().ImageMap.Palette()[2];
    EXPECT_EQ(QColor(shown.pixel(32, 0)), QColor(own.Red, own.Green, own.Blue));

    // Solo hides every cell of neither selection (cell 3, C) behind the
    // checker, dark grey at its corner.
    QTest::mouseClick(window.Button("SpeedButtonTileASolo"), Qt::LeftButton);
    const QImage solo = map->grab().toImage();
    EXPECT_EQ(QColor(solo.pixel(3 * 32, 0)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(solo.pixel(3 * 32 + 8, 0)), QColor(240, 240, 240));
    EXPECT_EQ(QColor(solo.pixel(34, 0)), QColor(own.Red, own.Green, own.Blue));
}

}  // namespace
}  // namespace quarvel::test
