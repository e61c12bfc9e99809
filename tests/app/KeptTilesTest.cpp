// Kept tiles and the transparent entry in the window: kept from the Edit menu's
// key, from the keep menu of the sheet and the map, by a Shift drag on the
// map; marked in both views; respected by the merge assistant's list, Merge
// and plans; the transparent entry chosen in the palette window.

#include "GuiTestSupport.h"

#include "app/TMergeAssistant.h"
#include "app/TPaletteWindow.h"
#include "app/TZoomedImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace quarvel::test {
namespace {

// 16-pixel tiles at the default zooms: a cell of the map and a tile of the
// sheet are 32 screen pixels.
constexpr int Cell = 32;

std::vector<uint8_t> WithPixel(std::vector<uint8_t> tile, size_t at, uint8_t index) {
    tile[at] = index;
    return tile;
}

// Cells, 4 x 3:  S S S T / U U V E / N E U S. S is solid 1 and T the same
// with one pixel of 3; U solid 5 and V the same with one pixel of 6; E solid
// 8, N solid 9. The near-duplicates are T of S and V of U.
class KeptTiles : public ::testing::Test {
public:
    void SetUp() override {
        tiles = {SolidTile(16, 1), WithPixel(SolidTile(16, 1), 17, 3), SolidTile(16, 5),
                 WithPixel(SolidTile(16, 5), 40, 6), SolidTile(16, 8), SolidTile(16, 9)};
        path = window.WriteMap("map.bmp", TileMapImage(16, 4, {0, 0, 0, 1, 2, 2, 3, 4, 5, 4, 2, 0}, tiles));
        window.Import(path);
        ASSERT_EQ(window.State().TileCount, 6);
        window.Show();
        map = window.Control<TZoomedImage>("ImageMap");
        sheet = window.Control<TZoomedImage>("ImageTileset");
    }

    const Document& Doc() const { return window.Form->EditorDocument(); }

    int32_t NumberOf(const std::vector<uint8_t>& pixels) const { return NumberOfTile(window.State(), pixels); }
    bool Kept(size_t tile) const { return Doc().IsKept(NumberOf(tiles[tile])); }

    // The middle of tile t on the sheet.
    QPoint SheetTile(int32_t t) const {
        const int columns = sheet->width() / Cell;
        return {t % columns * Cell + Cell / 2, t / columns * Cell + Cell / 2};
    }
    static QPoint MapCell(int column, int row) { return {column * Cell + Cell / 2, row * Cell + Cell / 2}; }

    void CtrlRightClick(QWidget* view, QPoint at) {
        Press(view, Qt::RightButton, at, Qt::RightButton, Qt::ControlModifier);
        Release(view, Qt::NoButton, at, Qt::RightButton, Qt::ControlModifier);
    }

    // Clicks an item of the open keep menu, which closes it.
    void ChooseFromKeepMenu(const char* item) {
        auto* menu = window.Control<QMenu>("MenuKeep");
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(window.Control<QAction>(item)).center());
        ASSERT_FALSE(menu->isVisible());
    }

    // Moves the window so that `at` on `view` is in the middle of the screen:
    // a menu opened there is not pushed back onto the screen.
    void BringToMiddle(QWidget* view, QPoint at) {
        const QPoint middle = window.Form->screen()->geometry().center();
        window.Form->move(window.Form->pos() + middle - view->mapToGlobal(at));
    }

    // Sends a key to the shown, active window.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        window.Form->activateWindow();
        (void)QTest::qWaitForWindowActive(window.Form.get());
        QTest::keyClick(window.Form.get(), key, modifiers);
    }
    void KeyK() { Key(Qt::Key_K); }

    TMergeAssistant* OpenAssistant() {
        window.Control<QAction>("ActionMergeAssistant")->trigger();
        auto* assistant = window.Form->findChild<TMergeAssistant*>();
        WaitIdle(assistant);
        return assistant;
    }
    static void WaitIdle(TMergeAssistant* assistant) {
        ASSERT_TRUE(QTest::qWaitFor([assistant] { return !assistant->Busy(); }, 20000));
    }
    // Plans down to `budget` on the Plan tab and waits for the plan.
    static void PlanTo(TMergeAssistant* assistant, int budget) {
        assistant->findChild<QTabWidget*>("TabsAssistant")->setCurrentIndex(1);
        assistant->findChild<QSpinBox*>("SpinBudget")->setValue(budget);
        QTest::mouseClick(assistant->findChild<QPushButton*>("ButtonPlan"), Qt::LeftButton);
        WaitIdle(assistant);
    }

    // The colour the widget shows at `at`.
    static QColor ShownAt(QWidget* view, QPoint at) { return view->grab().toImage().pixelColor(at); }
    QColor Entry(uint8_t index) const {
        const Rgb rgb = window.Pictures().ImageMap.Palette()[index];
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    }

    TWindowFixture window;
    std::vector<std::vector<uint8_t>> tiles;
    std::string path;
    TZoomedImage* map = nullptr;
    TZoomedImage* sheet = nullptr;
};

TEST_F(KeptTiles, KIsShownInTheEditMenuAndKeepsOrUnkeepsTileA) {
    auto* keep = window.Control<QAction>("ActionKeep");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->shortcut(), QKeySequence("K"));
    EXPECT_TRUE(window.Control<QMenu>("MenuEdit")->actions().contains(keep));

    Click(sheet, Qt::LeftButton, SheetTile(NumberOf(tiles[4])));
    ASSERT_EQ(window.State().TileA, NumberOf(tiles[4]));
    KeyK();
    EXPECT_TRUE(Kept(4));
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(Doc().KeptTiles().size(), 1u);
    // The other keys still work beside it: N replaced by E, then Ctrl+Z.
    Click(sheet, Qt::RightButton, SheetTile(NumberOf(tiles[5])));
    QTest::mouseClick(window.Button("SpeedButtonReplaceAB"), Qt::LeftButton);
    ASSERT_EQ(window.State().TileCount, 5);
    QTest::keyClick(window.Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.State().TileCount, 6);
    EXPECT_TRUE(Kept(4));
    Click(sheet, Qt::LeftButton, SheetTile(NumberOf(tiles[4])));
    KeyK();
    EXPECT_FALSE(Kept(4));
    EXPECT_FALSE(keep->isChecked());
}

TEST_F(KeptTiles, TheKeepMenuOfTheSheetAndOfTheMapKeepsTheTileUnderThePointerWithoutSelectingIt) {
    const int32_t a = window.State().TileA, b = window.State().TileB;
    const int32_t twin = NumberOf(tiles[3]);
    CtrlRightClick(sheet, SheetTile(twin));
    auto* menu = window.Control<QMenu>("MenuKeep");
    auto* item = window.Control<QAction>("ActionKeepTile");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(item->text(), QString("Keep tile %1").arg(twin));
    EXPECT_FALSE(item->isChecked());
    ChooseFromKeepMenu("ActionKeepTile");
    EXPECT_TRUE(Kept(3));
    EXPECT_EQ(window.State().TileA, a);
    EXPECT_EQ(window.State().TileB, b);

    // On the map: cell (3, 1) holds E.
    CtrlRightClick(map, MapCell(3, 1));
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(item->text(), QString("Keep tile %1").arg(NumberOf(tiles[4])));
    ChooseFromKeepMenu("ActionKeepTile");
    EXPECT_TRUE(Kept(4));
    EXPECT_EQ(window.State().TileB, b);

    // The same item unkeeps a kept tile; Unkeep all tiles drops the rest.
    CtrlRightClick(sheet, SheetTile(twin));
    EXPECT_TRUE(item->isChecked());
    ChooseFromKeepMenu("ActionKeepTile");
    EXPECT_FALSE(Kept(3));
    EXPECT_TRUE(Kept(4));
    CtrlRightClick(sheet, SheetTile(twin));
    ChooseFromKeepMenu("ActionUnkeepAll");
    EXPECT_FALSE(Doc().HasKeptTiles());

    // A right click without Ctrl still selects B and opens nothing.
    Click(sheet, Qt::RightButton, SheetTile(twin));
    EXPECT_EQ(window.State().TileB, twin);
    EXPECT_FALSE(menu->isVisible());
}

// From cell (1, 0) to cell (2, 1): S, S, U, V. The band covers the cells on
// the way; nothing is selected.
TEST_F(KeptTiles, AShiftDragOnTheMapKeepsEveryTileUsedInItsRectangle) {
    const int32_t a = window.State().TileA;
    auto* band = window.Control<QRubberBand>("BandKeep");
    Press(map, Qt::LeftButton, MapCell(1, 0), Qt::LeftButton, Qt::ShiftModifier);
    Move(map, Qt::LeftButton, MapCell(2, 1) + QPoint(3, 5), Qt::ShiftModifier);
    ASSERT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), QRect(Cell, 0, 2 * Cell, 2 * Cell));
    EXPECT_TRUE(Doc().KeptTiles().empty());
    Release(map, Qt::NoButton, MapCell(2, 1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(window.State().TileA, a);
    std::set<size_t> kept;
    for (size_t t = 0; t < tiles.size(); ++t)
        if (Kept(t))
            kept.insert(t);
    EXPECT_EQ(kept, (std::set<size_t>{0, 2, 3}));

    // A drag that leaves the view keeps up to the nearest cell.
    Press(map, Qt::LeftButton, MapCell(3, 2), Qt::LeftButton, Qt::ShiftModifier);
    Release(map, Qt::NoButton, QPoint(4 * Cell + 200, 3 * Cell + 90), Qt::LeftButton);
    EXPECT_TRUE(Kept(0));  // cell (3, 2) holds S
    EXPECT_FALSE(Kept(5));
    // A plain drag selects again.
    Press(map, Qt::LeftButton, MapCell(0, 2), Qt::LeftButton);
    Release(map, Qt::NoButton, MapCell(0, 2), Qt::LeftButton);
    EXPECT_EQ(window.State().TileA, NumberOf(tiles[5]));
}

// Menu and Shift+F10 open the keep menu of tile A where it was chosen: at
// its place on the sheet, or at the map cell clicked.
TEST_F(KeptTiles, TheMenuKeyAndShiftF10OpenTheKeepMenuOfTileAWhereItWasChosen) {
    auto* menu = window.Control<QMenu>("MenuKeep");
    auto* item = window.Control<QAction>("ActionKeepTile");
    const int32_t twin = NumberOf(tiles[3]);
    Click(sheet, Qt::LeftButton, SheetTile(twin));
    BringToMiddle(sheet, SheetTile(twin));
    Key(Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(item->text(), QString("Keep tile %1").arg(twin));
    EXPECT_EQ(menu->pos(), sheet->mapToGlobal(SheetTile(twin)));
    ChooseFromKeepMenu("ActionKeepTile");
    EXPECT_TRUE(Kept(3));
    // Some platforms send the Menu key as a context menu from the keyboard.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(), window.Form->mapToGlobal(QPoint()));
    QApplication::sendEvent(window.Form.get(), &fromKeyboard);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), sheet->mapToGlobal(SheetTile(twin)));
    EXPECT_TRUE(item->isChecked());
    menu->close();

    // Cell (3, 1) holds E; the menu's item unkeeps a kept tile.
    Click(map, Qt::LeftButton, MapCell(3, 1));
    BringToMiddle(map, MapCell(3, 1));
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(item->text(), QString("Keep tile %1").arg(NumberOf(tiles[4])));
    EXPECT_EQ(menu->pos(), map->mapToGlobal(MapCell(3, 1)));
    ChooseFromKeepMenu("ActionKeepTile");
    EXPECT_TRUE(Kept(4));
    // Its first item is active: Enter unkeeps at once.
    Key(Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(item->isChecked());
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(Kept(4));
    EXPECT_TRUE(Kept(3));

    // A right click on S chooses B there; A stays E, so the menu goes to a
    // cell that holds E.
    Click(map, Qt::RightButton, MapCell(1, 0));
    ASSERT_EQ(window.State().TileA, NumberOf(tiles[4]));
    Key(Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(item->text(), QString("Keep tile %1").arg(NumberOf(tiles[4])));
    const QPoint shown = map->mapFromGlobal(menu->pos());
    EXPECT_EQ(Doc().TileAtMap(shown.x(), shown.y()), std::optional<int32_t>(NumberOf(tiles[4])));
    menu->close();
}

// Escape while the band is shown ends the drag, with Shift still held or
// not: nothing is kept, the band goes and the rest of the drag selects
// nothing; the next drag keeps again.
TEST_F(KeptTiles, EscapeCancelsAShiftDragOnTheMap) {
    const int32_t a = window.State().TileA, b = window.State().TileB;
    auto* band = window.Control<QRubberBand>("BandKeep");
    auto* cancel = window.Control<QAction>("ActionCancelKeepDrag");
    EXPECT_FALSE(cancel->isEnabled());
    for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers()}) {
        Press(map, Qt::LeftButton, MapCell(1, 0), Qt::LeftButton, Qt::ShiftModifier);
        Move(map, Qt::LeftButton, MapCell(2, 1), held);
        ASSERT_TRUE(band->isVisible());
        Key(Qt::Key_Escape, held);
        EXPECT_FALSE(band->isVisible());
        EXPECT_FALSE(cancel->isEnabled());
        Move(map, Qt::LeftButton, MapCell(0, 2), held);
        EXPECT_FALSE(band->isVisible());
        Release(map, Qt::NoButton, MapCell(0, 2), Qt::LeftButton, held);
        EXPECT_FALSE(band->isVisible());
        EXPECT_FALSE(Doc().HasKeptTiles());
        EXPECT_EQ(window.State().TileA, a);
        EXPECT_EQ(window.State().TileB, b);
    }

    Press(map, Qt::LeftButton, MapCell(0, 2), Qt::LeftButton, Qt::ShiftModifier);
    Release(map, Qt::NoButton, MapCell(0, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(Kept(5));
    EXPECT_EQ(Doc().KeptTiles().size(), 1u);
}

// Ctrl+Z with Shift held is Ctrl+Shift+Z, a redo: one that cuts the map at
// another size ends the drag, whose cells would otherwise be taken in the
// new grid.
TEST_F(KeptTiles, AShiftDragEndsWhenTheCellsChangeUnderIt) {
    window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0);
    ASSERT_EQ(window.State().TileSize, 8);
    window.Control<QAction>("ActionUndo")->trigger();
    ASSERT_EQ(window.State().TileSize, 16);
    auto* band = window.Control<QRubberBand>("BandKeep");
    Press(map, Qt::LeftButton, MapCell(1, 0), Qt::LeftButton, Qt::ShiftModifier);
    Move(map, Qt::LeftButton, MapCell(2, 1), Qt::ShiftModifier);
    ASSERT_TRUE(band->isVisible());
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(window.State().TileSize, 8);
    EXPECT_FALSE(band->isVisible());
    Release(map, Qt::NoButton, MapCell(2, 1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(Doc().HasKeptTiles());
}

// A map larger than its view: a Shift drag held past the view's bottom right
// corner scrolls the view to the end, and the rectangle reaches the last
// cell, whose tile E is used nowhere else.
TEST_F(KeptTiles, AShiftDragPastTheEdgeOfTheMapViewScrollsItAndKeepsWhatItReaches) {
    auto* box = window.Control<QScrollArea>("ScrollBoxMap");
    const QSize view = box->viewport()->size();
    const int columns = view.width() * 3 / 2 / Cell + 2, rows = view.height() * 3 / 2 / Cell + 2;
    std::vector<int> cells(size_t(columns * rows), 0);
    cells.back() = 4;
    window.Import(window.WriteMap("big.bmp", TileMapImage(16, columns, cells, tiles)));
    ASSERT_EQ(window.State().TileCount, 2);
    QScrollBar* across = box->horizontalScrollBar();
    QScrollBar* down = box->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    ASSERT_EQ(across->value(), 0);
    auto* band = window.Control<QRubberBand>("BandKeep");

    Press(map, Qt::LeftButton, MapCell(0, 0), Qt::LeftButton, Qt::ShiftModifier);
    const QPoint outside = box->viewport()->mapToGlobal(QPoint(view.width() + 30, view.height() + 30));
    Move(map, Qt::LeftButton, map->mapFromGlobal(outside), Qt::ShiftModifier);
    const auto atTheEnd = [&] { return across->value() == across->maximum() && down->value() == down->maximum(); };
    EXPECT_TRUE(QTest::qWaitFor(atTheEnd, 10000));
    EXPECT_EQ(band->geometry(), QRect(0, 0, columns * Cell, rows * Cell));
    EXPECT_FALSE(Doc().HasKeptTiles());
    Release(map, Qt::NoButton, map->mapFromGlobal(outside), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(Kept(0));
    EXPECT_TRUE(Kept(4));

    // Inside the view the drag does not scroll.
    const int scrolled = across->value();
    Press(map, Qt::LeftButton, map->mapFromGlobal(box->viewport()->mapToGlobal(QPoint(40, 40))), Qt::LeftButton,
          Qt::ShiftModifier);
    Move(map, Qt::LeftButton, map->mapFromGlobal(box->viewport()->mapToGlobal(QPoint(100, 90))), Qt::ShiftModifier);
    QTest::qWait(120);
    EXPECT_EQ(across->value(), scrolled);
    Release(map, Qt::NoButton, map->mapFromGlobal(box->viewport()->mapToGlobal(QPoint(100, 90))), Qt::LeftButton,
            Qt::ShiftModifier);
}

// The folded corner shows at the top right of the kept tile on the sheet and
// of each of its cells on the map, in two inks, and nowhere else.
TEST_F(KeptTiles, KeptTilesShowTheirCornerOnTheSheetAndOnTheirCells) {
    const int32_t e = NumberOf(tiles[4]);
    CtrlRightClick(sheet, SheetTile(e));
    ChooseFromKeepMenu("ActionKeepTile");
    const KeptTileMarks& marks = window.Pictures().Drawn.Marks.Kept;
    ASSERT_TRUE(marks.Has(e));
    const QColor dark = Entry(marks.Dark), light = Entry(marks.Light), solid8 = Entry(8);
    ASSERT_NE(dark, light);

    // One tile pixel is 2 x 2 screen pixels; the corner of a 16-pixel tile
    // has its flap in tile pixels (15, 0) .. and its fold from (10, 0) to (15, 5).
    const auto corner = [](QPoint cellTopLeft, int x, int y) { return cellTopLeft + QPoint(2 * x, 2 * y); };
    const QPoint sheetCell = SheetTile(e) - QPoint(Cell / 2, Cell / 2);
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 15, 0)), light);
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 10, 0)), dark);
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 15, 5)), dark);
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 9, 0)), solid8);
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 15, 6)), solid8);
    const QPoint otherCell = SheetTile(NumberOf(tiles[5])) - QPoint(Cell / 2, Cell / 2);
    EXPECT_EQ(ShownAt(sheet, corner(otherCell, 15, 0)), Entry(9));

    // E lies in cells (3, 1) and (1, 2).
    for (const QPoint cell : {QPoint(3, 1), QPoint(1, 2)}) {
        EXPECT_EQ(ShownAt(map, corner(cell * Cell, 15, 0)), light);
        EXPECT_EQ(ShownAt(map, corner(cell * Cell, 13, 3)), dark);
        EXPECT_EQ(ShownAt(map, corner(cell * Cell, 4, 8)), solid8);
    }
    EXPECT_EQ(ShownAt(map, corner(QPoint(0, 2) * Cell, 15, 0)), Entry(9));

    // Unkept, the corner goes.
    window.Control<QAction>("ActionUnkeepAll")->trigger();
    EXPECT_EQ(ShownAt(sheet, corner(sheetCell, 15, 0)), solid8);
    EXPECT_EQ(ShownAt(map, corner(QPoint(3, 1) * Cell, 15, 0)), solid8);
}

TEST_F(KeptTiles, UndoLeavesTheLocksAndALoadClearsThem) {
    Click(sheet, Qt::LeftButton, SheetTile(NumberOf(tiles[3])));
    KeyK();
    ASSERT_TRUE(Kept(3));
    // Replace E by N, then undo it: V stays kept throughout.
    Click(sheet, Qt::LeftButton, SheetTile(NumberOf(tiles[5])));
    Click(sheet, Qt::RightButton, SheetTile(NumberOf(tiles[4])));
    QTest::mouseClick(window.Button("SpeedButtonReplaceAB"), Qt::LeftButton);
    ASSERT_EQ(window.State().TileCount, 5);
    EXPECT_TRUE(Kept(3));
    window.Control<QAction>("ActionUndo")->trigger();
    ASSERT_EQ(window.State().TileCount, 6);
    EXPECT_TRUE(Kept(3));

    window.Dialogs->ExportChangesAnswers.push_back(ExportChangesAnswer::Discard);
    window.Import(path);
    EXPECT_FALSE(Doc().HasKeptTiles());
    EXPECT_FALSE(Kept(3));
    EXPECT_FALSE(window.Pictures().Drawn.Marks.Kept.Has(NumberOf(tiles[3])));
}

// The list never offers a kept tile to be merged away (a kept tile may
// absorb its twin), the list and a plan made before a tile was kept are made
// again, and a plan never merges a kept tile.
TEST_F(KeptTiles, TheAssistantNeverMergesAKeptTileAway) {
    TMergeAssistant* assistant = OpenAssistant();
    ASSERT_EQ(assistant->Candidates().size(), 2u);
    const int32_t merged = assistant->Candidates()[0].From;
    const int32_t survivor = assistant->Candidates()[0].To;

    PlanTo(assistant, 3);
    ASSERT_TRUE(assistant->Plan());

    // Keep the tile the first candidate merged away, from the sheet.
    CtrlRightClick(sheet, SheetTile(merged));
    ChooseFromKeepMenu("ActionKeepTile");
    ASSERT_TRUE(Doc().IsKept(merged));
    EXPECT_FALSE(assistant->Plan());  // planned before the lock
    WaitIdle(assistant);
    const std::vector<int32_t> kept = Doc().KeptTiles();
    bool absorbs = false;
    for (const MergeCandidate& c : assistant->Candidates()) {
        EXPECT_FALSE(std::binary_search(kept.begin(), kept.end(), c.From)) << c.From << " into " << c.To;
        absorbs = absorbs || (c.From == survivor && c.To == merged);
    }
    EXPECT_TRUE(absorbs);

    // Merge every candidate from the list, then plan to 2 tiles (the kept one
    // among them) and apply: the kept tile's pixels are still in the map.
    const std::vector<uint8_t> keptPixels(TileSlot(window.State(), merged),
                                          TileSlot(window.State(), merged) + 256);
    auto* tabs = assistant->findChild<QTabWidget*>("TabsAssistant");
    tabs->setCurrentIndex(0);
    auto* table = assistant->findChild<QTableView*>("TableCandidates");
    while (!assistant->Candidates().empty()) {
        table->setCurrentIndex(table->model()->index(0, 0));
        const int32_t tiles = window.State().TileCount;
        QTest::mouseClick(assistant->findChild<QPushButton*>("ButtonMerge"), Qt::LeftButton);
        WaitIdle(assistant);
        ASSERT_EQ(window.State().TileCount, tiles - 1);
        ASSERT_GE(NumberOf(keptPixels), 0);
    }
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    PlanTo(assistant, 2);
    ASSERT_TRUE(assistant->Plan());
    for (const MergeStep& step : assistant->Plan()->Steps)
        EXPECT_FALSE(Doc().IsKept(step.From));
    QTest::mouseClick(assistant->findChild<QPushButton*>("ButtonApplyPlan"), Qt::LeftButton);
    EXPECT_EQ(window.State().TileCount, 2);
    EXPECT_GE(NumberOf(keptPixels), 0);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    // A budget below the kept tiles is refused with both numbers.
    Click(sheet, Qt::LeftButton, SheetTile(1 - NumberOf(keptPixels)));
    window.Control<QAction>("ActionKeep")->trigger();
    ASSERT_EQ(Doc().KeptTiles().size(), 2u);
    PlanTo(assistant, 1);
    EXPECT_FALSE(assistant->Plan());
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelPlan")->text(), "The tile budget of 1 is below the 2 kept tiles.");
}

// Entry 3 (T's one odd pixel) transparent: T can no longer merge with S
// either way, so the list holds V into U alone; a plan down to 4 tiles leaves
// every pixel of entry 3 where it was and makes no other pixel 3.
TEST_F(KeptTiles, TheTransparentEntryChosenInThePaletteWindowHolds) {
    window.Control<QAction>("ActionPalette")->trigger();
    auto* palette = window.Form->findChild<TPaletteWindow*>();
    ASSERT_NE(palette, nullptr);
    QCheckBox* check = palette->TransparentChoice();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(Doc().TransparentEntry(), -1);
    Click(palette->Grid(), Qt::LeftButton, TPaletteGrid::EntryCentre(3));
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(Doc().TransparentEntry(), 3);
    // Another pen leaves the choice with entry 3.
    Click(palette->Grid(), Qt::LeftButton, TPaletteGrid::EntryCentre(9));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(Doc().TransparentEntry(), 3);

    TMergeAssistant* assistant = OpenAssistant();
    ASSERT_EQ(assistant->Candidates().size(), 1u);
    EXPECT_EQ(assistant->Candidates()[0].From, NumberOf(tiles[3]));
    const auto entryThree = [this] {
        std::vector<size_t> at;
        const TIndexedImage& picture = window.Pictures().ImageMap;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                if (picture.PixelRow(y)[x] == 3)
                    at.push_back(size_t(y) * size_t(picture.Width()) + size_t(x));
        return at;
    };
    const std::vector<size_t> before = entryThree();
    PlanTo(assistant, 3);
    ASSERT_TRUE(assistant->Plan());
    QTest::mouseClick(assistant->findChild<QPushButton*>("ButtonApplyPlan"), Qt::LeftButton);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(entryThree(), before);
    EXPECT_GE(NumberOf(tiles[1]), 0);
    // Undo leaves the choice; a load clears it, and the check follows.
    window.Control<QAction>("ActionUndo")->trigger();
    EXPECT_EQ(Doc().TransparentEntry(), 3);
    window.Dialogs->ExportChangesAnswers.push_back(ExportChangesAnswer::Discard);
    window.Import(path);
    EXPECT_EQ(Doc().TransparentEntry(), -1);
    Click(palette->Grid(), Qt::LeftButton, TPaletteGrid::EntryCentre(3));
    EXPECT_FALSE(check->isChecked());
}

}  // namespace
}  // namespace quarvel::test
