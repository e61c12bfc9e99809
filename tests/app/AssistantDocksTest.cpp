/*
 * Drives the real main window to check how the merge assistant and palette docks share it with the
 * client area, and how the assistant follows merges, selections and long searches. Each test but
 * the one on remembered layout imports a small generated map through the window fixture, opens the
 * assistant by its menu action and waits until its search is over. Results are then read from
 * widgets found by object name, or from the editing state. Layout and search results arrive
 * through the event loop, so the tests process events or wait on a condition before they measure.
 */
#include "GuiTestSupport.h"

#include "app/TMergeAssistant.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <random>

namespace quarvel::test {
namespace {

// The assistant is looked up only after the action has run. The wait keeps the event loop turning
// for up to 20 seconds; a search still busy after that records a failure, but the pointer is
// returned all the same. The form owns the assistant, so the pointer is valid only while the
// window lives.
TMergeAssistant* OpenAssistant(TWindowFixture& window) {
    window.Show();
    window.Control<QAction>("ActionMergeAssistant")->trigger();
    auto* assistant = window.Form->findChild<TMergeAssistant*>();
    EXPECT_TRUE(QTest::qWaitFor([assistant] { return !assistant->Busy(); }, 20000));
    return assistant;
}

// `widget`'s rectangle in the main window's coordinates.
QRect InWindow(const QWidget* widget, const QWidget* window) {
    // mapTo needs `window` to be an ancestor of `widget`. With all rectangles in one coordinate
    // system they can be compared directly.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

TEST(AssistantDocks, BothDockRightOfTheClientAreaAndCoverNoneOfIt) {
    TWindowFixture window;
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC")));
    OpenAssistant(window);
    window.Control<QAction>("ActionPalette")->trigger();
    // Lets the pending layout settle; rectangles read before this could be those from before the
    // palette docked.
    QCoreApplication::processEvents();
    auto* form = window.Form.get();
    const QRect client = InWindow(form->ClientArea(), form);
    for (const char* name : {"DockMergeAssistant", "DockPalette"}) {
        auto* dock = window.Control<QDockWidget>(name);
        EXPECT_EQ(form->dockWidgetArea(dock), Qt::RightDockWidgetArea) << name;
        EXPECT_FALSE(dock->isFloating()) << name;
    }
    // Tabbed: the palette, asked for last, is the one in front, right of the client area.
    auto* palette = window.Control<QDockWidget>("DockPalette");
    EXPECT_TRUE(palette->widget()->isVisible());
    // QRect::right() is the last column inside the rectangle, so a dock that touches the client
    // area already passes.
    EXPECT_GT(InWindow(palette, form).left(), client.right());
    // Qt lists the docks tabbed with the given one and leaves that one out, hence a list of one.
    EXPECT_EQ(form->tabifiedDockWidgets(palette), QList<QDockWidget*>{window.Control<QDockWidget>("DockMergeAssistant")});
    for (const char* name : {"ImageTileA", "ImageTileB", "ScrollBoxTileset"})
        EXPECT_TRUE(client.contains(InWindow(window.Control(name), form))) << name;
}

TEST(AssistantDocks, ANarrowWindowWidensRatherThanCutTheToolsPanel) {
    TWindowFixture window;
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC")));
    window.Show();
    // 800 pixels is too little for the client width checked below and a dock beside it, so the
    // window has to grow.
    window.Form->resize(800, window.Form->height());
    OpenAssistant(window);
    QCoreApplication::processEvents();
    auto* client = window.Form->ClientArea();
    // 552 is the sheet's left edge, 8 its right margin, and 4 * 32 four tiles of 16 pixels at zoom
    // 2: 688 in all.
    EXPECT_GE(client->width(), 552 + 8 + 4 * 32);
    const QRect sheet = InWindow(window.Control("ScrollBoxTileset"), client);
    EXPECT_GE(sheet.width(), 4 * 32);
    EXPECT_LE(sheet.right(), client->width());
    // Without a docked panel the window may be as narrow as before.
    window.Control<QDockWidget>("DockMergeAssistant")->close();
    QCoreApplication::processEvents();
    window.Form->resize(560, window.Form->height());
    // The resize may take effect late, so the width is polled. Reaching exactly 560 shows that the
    // wider minimum went away with the dock.
    EXPECT_TRUE(QTest::qWaitFor([client] { return client->width() == 560; }, 2000)) << client->width();
}

// Run by its own test entry on a 1600 x 1000 virtual screen.
TEST(AssistantDocks, OnA1600By1000ScreenTheSheetCloseUpsAndHalfTheMapStayInView) {
    TWindowFixture window;
    const QRect room = window.Form->screen()->availableGeometry();
    // The figures below hold for this screen size only, so on any other the test is skipped rather
    // than failed.
    if (room.size() != QSize(1600, 1000))
        GTEST_SKIP() << "needs a 1600 x 1000 screen";
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC")));
    OpenAssistant(window);
    window.Control<QAction>("ActionPalette")->trigger();
    QCoreApplication::processEvents();
    auto* form = window.Form.get();
    // The window grew into the room the screen had, and stays on it.
    EXPECT_GT(form->width(), 1298);
    EXPECT_TRUE(room.contains(form->frameGeometry())) << form->frameGeometry().x() << " " << form->frameGeometry().width();
    const QRect client = InWindow(form->ClientArea(), form);
    // At least 649 pixels, half of 1298, must remain for the map view with both panels docked.
    EXPECT_GE(window.Control("PanelMapView")->width(), 1298 / 2);
    for (const char* name : {"ImageTileA", "ImageTileB", "ScrollBoxTileset"}) {
        const QRect shown = InWindow(window.Control(name), form);
        EXPECT_TRUE(client.contains(shown)) << name;
        // Being inside the client area is not enough: the window itself could reach past the
        // screen, so the corner is checked in screen coordinates too.
        EXPECT_LE(form->mapToGlobal(shown.bottomRight()).x(), room.right()) << name;
        for (const char* dock : {"DockMergeAssistant", "DockPalette"})
            EXPECT_FALSE(InWindow(window.Control(dock), form).intersects(shown)) << name;
    }
    EXPECT_GE(window.Control("ScrollBoxTileset")->width(), 300);
}

// The first window must be closed and destroyed before the second is built, because the second can
// only restore what the first has saved by then.
TEST(AssistantDocks, TheDockLayoutAndWindowPlaceAreRememberedBetweenRuns) {
    QRect floated;
    {
        TWindowFixture window;
        OpenAssistant(window);
        auto* dock = window.Control<QDockWidget>("DockMergeAssistant");
        dock->setFloating(true);
        dock->setGeometry(100, 120, 500, 600);
        // Read back rather than assumed, since the window system may adjust the requested
        // geometry.
        floated = dock->geometry();
        ASSERT_TRUE(window.Form->close());
    }
    TFormMain again("", std::make_unique<TScriptedDialogs>());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto* dock = again.findChild<QDockWidget*>("DockMergeAssistant");
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());
    // Only the size is compared; the position may be shifted by the window system when it adds a
    // frame.
    EXPECT_EQ(dock->geometry().size(), floated.size());
    // The palette was not opened in the first run, so it has to stay hidden in the second.
    EXPECT_FALSE(again.findChild<QDockWidget*>("DockPalette")->isVisible());
}

// Cells, 6 x 2: the base tile four times and five variants of it with 1 to 5
// pixels changed, used once each, plus two tiles far from everything.
TEST(AssistantDocks, AfterAMergeTheNextRowIsSelectedAndTheFocusStaysInTheTable) {
    // Variant n differs from the base in n pixels at offsets 0, 37, 74 and so on. The largest
    // offset is 4 * 37 = 148, within the 256 bytes of a tile, and each variant has its own colour,
    // 10 + n.
    std::vector<std::vector<uint8_t>> tiles = {SolidTile(16, 1)};
    for (int changed = 1; changed <= 5; ++changed) {
        std::vector<uint8_t> variant = SolidTile(16, 1);
        for (int i = 0; i < changed; ++i)
            variant[size_t(i * 37)] = uint8_t(10 + changed);
        tiles.push_back(variant);
    }
    tiles.push_back(SolidTile(16, 200));
    tiles.push_back(SolidTile(16, 100));
    TWindowFixture window;
    window.Import(window.WriteMap("map.bmp", TileMapImage(16, 6, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 6}, tiles)));
    TMergeAssistant* assistant = OpenAssistant(window);
    window.Form->activateWindow();
    // Keyboard focus is only given to widgets of the active window, so the focus check at the end
    // depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.Form.get()));
    auto* table = assistant->findChild<QTableView*>("TableCandidates");
    ASSERT_GE(table->model()->rowCount(), 4);
    table->setFocus();
    // Row 1 rather than 0, so that a selection falling back to the top after the merge would be
    // noticed.
    table->setCurrentIndex(table->model()->index(1, 0));
    const size_t before = assistant->Candidates().size();

    QTest::mouseClick(assistant->findChild<QPushButton*>("ButtonMerge"), Qt::LeftButton);
    // The merge starts a new search, and the candidate list is read only once that has finished.
    ASSERT_TRUE(QTest::qWaitFor([assistant] { return !assistant->Busy(); }, 20000));
    ASSERT_LT(assistant->Candidates().size(), before);
    ASSERT_EQ(table->currentIndex().row(), 1);
    // The row is selected in the table and its pair on the map.
    const MergeCandidate next = assistant->Candidates()[1];
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, QModelIndex()));
    // The surviving tile is selected as A and the one merged into it as B.
    EXPECT_EQ(window.State().TileA, next.To);
    EXPECT_EQ(window.State().TileB, next.From);
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_TRUE(assistant->findChild<QPushButton*>("ButtonMerge")->isEnabled());
}

TEST(AssistantDocks, SelectingARowScrollsTheMapToACellOfTheMergedTile) {
    std::vector<uint8_t> twin = SolidTile(16, 5);
    twin[0] = 6;
    // 120 cells in a row: the survivor twice at the left, its twin once at
    // the far right, and a filler.
    std::vector<int> cells(120, 0);
    cells[0] = cells[1] = 1;
    cells[119] = 2;
    TWindowFixture window;
    window.Import(window.WriteMap("map.bmp", TileMapImage(16, 120, cells, {SolidTile(16, 1), SolidTile(16, 5), twin})));
    TMergeAssistant* assistant = OpenAssistant(window);
    auto* scroll = window.Control<QScrollArea>("ScrollBoxMap");
    // The start position must be the far left; otherwise the scrolling checked below would prove
    // nothing.
    ASSERT_EQ(scroll->horizontalScrollBar()->value(), 0);
    // The filler differs from both twins in every pixel, so the twins, one pixel apart, are the
    // only pair.
    ASSERT_EQ(assistant->Candidates().size(), 1u);
    auto* table = assistant->findChild<QTableView*>("TableCandidates");
    table->setCurrentIndex(table->model()->index(0, 0));
    // The twin's cell, 119 * 32 pixels in at zoom 2, is now in view.
    const int left = scroll->horizontalScrollBar()->value();
    // The twin's cell spans 3808 to 3840. The view must start at or before its left edge and reach
    // its right edge, so the whole cell is visible, not just a part.
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 119 * 32);
    EXPECT_GE(left + scroll->viewport()->width(), 120 * 32);
}

// 500 random 8 x 8 tiles: within 64 pixels every one of the 124,750 pairs is a candidate.
TEST(AssistantDocks, TheTableShowsTheBest100000CandidatesAndCountsTheRest) {
    TIndexedImage map;
    map.Resize(25 * 8, 20 * 8);
    map.WritePalette(DistinctPalette());
    // A fixed seed gives the same map on every run, and the tile count asserted below relies on
    // that.
    std::mt19937 random(11);
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x)
            map.PixelRow(y)[x] = uint8_t(random() % 200);
    TWindowFixture window;
    window.Import(window.WriteMap("map.bmp", map));
    window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0);
    // 25 x 20 cells give 500 tiles only if no two are equal, and the pair count of 500 * 499 / 2 =
    // 124,750 rests on it.
    ASSERT_EQ(window.State().TileCount, 500);
    TMergeAssistant* assistant = OpenAssistant(window);
    // An 8 x 8 tile has 64 pixels, so with this limit even tiles that differ everywhere count as a
    // pair.
    assistant->findChild<QSpinBox*>("SpinMaxPixels")->setValue(64);
    ASSERT_TRUE(QTest::qWaitFor([assistant] { return !assistant->Busy(); }, 60000));

    EXPECT_EQ(assistant->findChild<QTableView*>("TableCandidates")->model()->rowCount(), 100000);
    EXPECT_EQ(assistant->MoreCandidates(), 124750 - 100000);
    EXPECT_GT(assistant->LastCandidatesMilliseconds(), 0);  // the search's own time, not a reset clock
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelCandidates")->text(),
              "The best 100,000 candidates among 500 tiles, and 24,750 more within 64 pixels");
}

// Random 16 x 16 tiles over a 2048 x 2048 map: counting the tiles at every
// grid offset takes a while.
TEST(AssistantDocks, ClosingTheAssistantOrTheWindowDuringASearchReturnsPromptly) {
    TIndexedImage map;
    map.Resize(2048, 2048);
    map.WritePalette(DistinctPalette());
    std::mt19937 random(7);
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x)
            map.PixelRow(y)[x] = uint8_t(random() % 200);
    auto window = std::make_unique<TWindowFixture>();
    window->Import(window->WriteMap("map.bmp", map));
    TMergeAssistant* assistant = OpenAssistant(*window);
    auto* tabs = assistant->findChild<QTabWidget*>("TabsAssistant");
    tabs->setCurrentIndex(tabs->count() - 1);  // the report counts every offset
    // Without a search in progress the time limits below would pass trivially.
    ASSERT_TRUE(assistant->Busy());

    QElapsedTimer clock;
    clock.start();
    window->Control<QDockWidget>("DockMergeAssistant")->close();
    EXPECT_LT(clock.elapsed(), 1000);
    // Opens the assistant again so that the window is destroyed with its dock open, a different
    // path from closing the dock alone.
    window->Control<QAction>("ActionMergeAssistant")->trigger();
    clock.restart();
    window.reset();
    // Far less than the count would take: the window waits a bounded time.
    EXPECT_LT(clock.elapsed(), 1000);
}

}  // namespace
}  // namespace quarvel::test
