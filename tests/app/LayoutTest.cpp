/*
 * Drives the main window through resizes and splitter drags and checks how the tools panel, its
 * scroll box and the tile sheet share the space. The fixture imports a map, shows the window and
 * looks up the controls, and its tests compare the result with ExpectSheetFillsThePanel, which
 * works out the expected layout from the panel's current size. The last test needs no window and
 * checks the splitter's arithmetic alone.
 */
#include "GuiTestSupport.h"

#include "app/TSplitterBar.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QScrollArea>
#include <QStyle>

namespace quarvel::test {
namespace {

// Forty different tiles, so the sheet has more than one row in a narrow window.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::vector<uint8_t>> tiles;
        std::vector<int> indices;
        for (int i = 0; i < 40; ++i) {
            // Each tile gets its own value, 1 to 40, so no two are equal and the import keeps all
            // forty.
            tiles.push_back(SolidTile(16, uint8_t(i + 1)));
            indices.push_back(i);
        }
        window.Import(window.WriteMap("map.bmp", TileMapImage(16, 8, indices, tiles)));
        ASSERT_EQ(window.State().TileCount, 40);
        window.Show();
        panel = window.Control("PanelTools");
        box = window.Control("ScrollBoxTileset");
        sheet = window.Control("ImageTileset");
        bar = window.Control("SplitterMap");
        scrollBarRoom = window.Form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }

    // Resizes the window so that its client area, below the menu bar, is
    // width x height.
    void ResizeWindow(int width, int height) {
        const int menuHeight = window.Form->height() - window.Form->ClientArea()->height();
        window.Form->resize(width, height + menuHeight);
        // A resize can take effect late, so wait for the size before the checks read the layout.
        QTRY_COMPARE(window.Form->ClientArea()->size(), QSize(width, height));
        QCoreApplication::processEvents();
    }

    // Drags the bar by `dy` pixels: the panel changes only at the release.
    void DragBar(int dy) {
        const QPoint start(100, 4);
        Press(bar, Qt::LeftButton, start, Qt::LeftButton);
        Move(bar, Qt::LeftButton, start + QPoint(0, dy));
        Release(bar, Qt::NoButton, start + QPoint(0, dy), Qt::LeftButton);
    }

    void ExpectSheetFillsThePanel() const {
        EXPECT_EQ(box->width(), std::max(0, panel->width() - 552 - 8));
        EXPECT_EQ(box->height(), std::max(0, panel->height() - 6 - 8));
        // The scroll bar's width is always taken off. With a panel of 1298 and a scroll bar of 16,
        // 722 / 32 gives 22 columns, so forty tiles need (40 + 21) / 22 = 2 rows and a height of
        // 64.
        const int columns = std::max(1, (panel->width() - 552 - 8 - scrollBarRoom) / 32);
        EXPECT_EQ(sheet->width(), columns * 32);
        EXPECT_EQ(sheet->height(), (40 + columns - 1) / columns * 32);
    }

    TWindowFixture window;
    QWidget* panel = nullptr;
    QWidget* box = nullptr;
    QWidget* sheet = nullptr;
    QWidget* bar = nullptr;
    int scrollBarRoom = 0;
};

TEST_F(Layout, SheetFillsThePanelAtStart) {
    EXPECT_EQ(panel->width(), 1298);
    EXPECT_EQ(box->width(), 738);
    EXPECT_EQ(box->height(), 341 - 6 - 8);
    ExpectSheetFillsThePanel();
}

TEST_F(Layout, WindowResizeLaysTheSheetOutAgain) {
    ResizeWindow(900, 600);
    EXPECT_EQ(panel->height(), 341);
    EXPECT_EQ(panel->y(), 600 - 341);
    ExpectSheetFillsThePanel();
    EXPECT_EQ(window.Control("ImageTileA")->size(), QSize(256, 256));
    // Narrower than one zoomed tile plus the scroll bar: one column.
    ResizeWindow(560, 600);
    // The box has 560 - 552 - 8 = 0 pixels here, yet one column is kept, which gives forty rows.
    EXPECT_EQ(sheet->width(), 32);
    EXPECT_EQ(sheet->height(), 40 * 32);
}

TEST_F(Layout, SplitterDragResizesThePanelAtTheEndOfTheDrag) {
    const QPoint start(100, 4);
    Press(bar, Qt::LeftButton, start, Qt::LeftButton);
    Move(bar, Qt::LeftButton, start + QPoint(0, -100));
    EXPECT_EQ(panel->height(), 341);
    Release(bar, Qt::NoButton, start + QPoint(0, -100), Qt::LeftButton);
    EXPECT_EQ(panel->height(), 441);
    EXPECT_EQ(bar->y(), 717 - 441 - TSplitterBar::Thickness);
    EXPECT_EQ(window.Control("PanelMapView")->height(), bar->y());
    ExpectSheetFillsThePanel();
    // Measured from inside the frame, so the width of its border does not count.
    EXPECT_EQ(window.Control("ImageTileA")->pos() - static_cast<QFrame*>(panel)->contentsRect().topLeft(),
              QPoint(8, 74));
}

TEST_F(Layout, MapSideKeepsThirtyPixels) {
    // The drag goes far past the top of the window, so the bar stops with its top at 30.
    DragBar(-2000);
    EXPECT_EQ(window.Control("PanelMapView")->height(), 30);
    EXPECT_EQ(panel->height(), 717 - 30 - TSplitterBar::Thickness);
    ExpectSheetFillsThePanel();
}

TEST_F(Layout, PanelDraggedToThirtyOrLessClosesAndOpensAgain) {
    // 341 - 310 leaves 31, the smallest open height; one more pixel would leave 30, which closes
    // the panel to 0.
    DragBar(341 - 31);
    EXPECT_EQ(panel->height(), 31);
    DragBar(1);
    EXPECT_EQ(panel->height(), 0);
    EXPECT_EQ(box->height(), 0);
    EXPECT_EQ(bar->y(), 717 - TSplitterBar::Thickness);
    // A closed panel counts from height 0, not from the 30 it was dragged to, so 200 up gives
    // exactly 200.
    DragBar(-200);
    EXPECT_EQ(panel->height(), 200);
    ExpectSheetFillsThePanel();
}

TEST(SplitterBar, PanelHeightForBarPositions) {
    // In the first row 717 - 367 - 341 leaves 9 for the bar. A bar top under 30 counts as 30: 700
    // - 30 - 9 = 661. At 660 the panel gets 31 and stays open; at 661 it would get 30 and becomes
    // 0. In the last row 50 - 30 - 9 = 11 closes it too.
    const struct {
        int BarTop, ParentHeight, Expected;
    } cases[] = {{367, 717, 341}, {0, 700, 661}, {29, 700, 661}, {30, 700, 661},
                 {660, 700, 31},  {661, 700, 0}, {700, 700, 0},  {30, 50, 0}};
    for (const auto& drag : cases)
        EXPECT_EQ(TSplitterBar::PanelHeightFor(drag.BarTop, drag.ParentHeight), drag.Expected) << drag.BarTop;
}

}  // namespace
}  // namespace quarvel::test
