/*
 * Drives the assistant panel and the palette window the way a user would, through clicks, keys and
 * menu actions on a window that has loaded a small map. The first fixture opens the panel and
 * waits for its background search; its tests then act on the panel and compare the tables, labels
 * and pictures with the document's state. Work in the background ends at its own time, so a test
 * has to wait for an idle assistant before it reads candidates or a plan. The second fixture loads
 * a palette with repeated colours and checks the marks, the pen and the pointer drawn for it.
 */
#include "GuiTestSupport.h"

#include "app/PenCursor.h"
#include "app/TMergeAssistant.h"
#include "app/TPaletteWindow.h"
#include "app/TUsesChart.h"
#include "app/TZoomedImage.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QProgressBar>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace quarvel::test {
namespace {

// 16-pixel tiles, so one tile pixel is 16 x 16 pixels of a close-up.
QPoint TilePixel(int column, int row) { return {column * 16 + 5, row * 16 + 7}; }

// Solid 1 but for its first 34 pixels, which hold 3: two pixels more than
// the default 32 away from solid 1.
std::vector<uint8_t> AlmostSolid() {
    // The 34 pixels are rows 0 and 1 in full (2 x 16) and columns 0 and 1 of row 2. A test below
    // paints over those last two, so moving or resizing the run breaks it.
    std::vector<uint8_t> tile = SolidTile(16, 1);
    std::fill(tile.begin(), tile.begin() + 34, uint8_t(3));
    return tile;
}

// Differs from solid 5 at pixel 0 alone. The tests rely on that place, for the distance of 1 and
// for the single framed pixel in the close-ups.
std::vector<uint8_t> Twin() {
    std::vector<uint8_t> tile = SolidTile(16, 5);
    tile[0] = 6;
    return tile;
}

// Cells, 4 x 3:  S S S T / U U V E / N E U S, where S is solid 1, T is
// AlmostSolid, U solid 5, V its one-pixel twin, E solid 8, N solid 9: the
// one candidate is V into U.
class MergeAssistant : public ::testing::Test {
public:
    void SetUp() override {
        // The position in this list is the number used in the cell list below: 0 is S, 1 T, 2 U, 3
        // V, 4 E and 5 N. The document may number its tiles differently, so tests look a tile up
        // by its pixels with NumberOf.
        tiles = {SolidTile(16, 1), AlmostSolid(), SolidTile(16, 5), Twin(), SolidTile(16, 8), SolidTile(16, 9)};
        window.Import(window.WriteMap("map.bmp", TileMapImage(16, 4, {0, 0, 0, 1, 2, 2, 3, 4, 5, 4, 2, 0}, tiles)));
        ASSERT_EQ(window.State().TileCount, 6);
        // The assistant is a dock panel: it shows with the window.
        window.Show();
        // The first search may still be running when the panel appears, so SetUp goes on to wait
        // for it. Tests therefore start with a finished candidate list.
        window.Control<QAction>("ActionMergeAssistant")->trigger();
        assistant = window.Form->findChild<TMergeAssistant*>();
        ASSERT_NE(assistant, nullptr);
        ASSERT_TRUE(assistant->isVisible());
        WaitIdle();
        table = assistant->findChild<QTableView*>("TableCandidates");
    }

    // qWaitFor keeps handling events while it waits, which lets results queued by a worker arrive.
    // A failed ASSERT leaves this helper alone, not the calling test, so after a timeout of 20
    // seconds the caller still runs on.
    void WaitIdle() { ASSERT_TRUE(QTest::qWaitFor([this] { return !assistant->Busy(); }, 20000)); }

    // The current number of the tile with these pixels.
    int32_t NumberOf(const std::vector<uint8_t>& pixels) const { return NumberOfTile(window.State(), pixels); }

    // True as soon as one of the cell's 16 x 16 pixels holds the index. A marking is a dither that
    // lets part of the tile show through, so testing one fixed pixel could miss it.
    bool CellShows(int column, int row, uint8_t index) const {
        const TIndexedImage map = window.ShownMap();
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = column * 16; x < column * 16 + 16; ++x)
                if (map.PixelRow(y)[x] == index)
                    return true;
        return false;
    }

    // Looks the tab up by its title, so reordering the tabs does no harm. With an unknown title
    // the current tab stays and the check at the end fails.
    void ShowTab(const QString& title) {
        auto* tabs = assistant->findChild<QTabWidget*>("TabsAssistant");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), title);
    }

    // A plan down to `budget` on the Plan tab.
    void MakePlan(int budget) {
        ShowTab("Plan");
        assistant->findChild<QSpinBox*>("SpinBudget")->setValue(budget);
        Click("ButtonPlan");
        WaitIdle();
        ASSERT_TRUE(assistant->Plan());
    }

    // This member hides the namespace's Click inside the fixture's tests. Clicks at a position on
    // a widget must therefore be written test::Click.
    void Click(const char* button) { QTest::mouseClick(assistant->findChild<QPushButton*>(button), Qt::LeftButton); }
    void Undo() { window.Control<QAction>("ActionUndo")->trigger(); }
    // The fixture's map loaded again, its changes discarded.
    void Reload() {
        // The answer has to be queued before the import, since the question about unexported
        // changes comes up while the import runs.
        window.Dialogs->ExportChangesAnswers.push_back(ExportChangesAnswer::Discard);
        window.Import(window.PathOf("map.bmp"));
        ASSERT_FALSE(window.Form->EditorDocument().HasUnexportedChanges());
    }

    TWindowFixture window;
    std::vector<std::vector<uint8_t>> tiles;
    // Belongs to the window's form, where findChild finds it; the fixture must not delete it.
    TMergeAssistant* assistant = nullptr;
    QTableView* table = nullptr;
};

TEST_F(MergeAssistant, ListsTheNearDuplicatesWithBothTilesDrawn) {
    ASSERT_EQ(assistant->Candidates().size(), 1u);
    const MergeCandidate& only = assistant->Candidates()[0];
    // V, used in one cell, is the tile that goes, and U, used in three, is the one that stays.
    EXPECT_EQ(only.To, NumberOf(tiles[2]));
    EXPECT_EQ(only.From, NumberOf(tiles[3]));
    EXPECT_EQ(only.Pixels, 1);
    EXPECT_EQ(only.Cells, 1);
    ASSERT_EQ(table->model()->rowCount(), 1);
    // Merged | Into, both drawn at the sheet's zoom, and untinted when selected.
    EXPECT_EQ(table->model()->index(0, 0).data().toInt(), only.From);
    EXPECT_EQ(table->model()->index(0, 1).data().toInt(), only.To);
    const QIcon survivor = table->model()->index(0, 1).data(Qt::DecorationRole).value<QIcon>();
    // The sheet shows a tile at twice its size, so 16 pixels become 32.
    EXPECT_EQ(survivor.availableSizes(), QList<QSize>({QSize(32, 32)}));
    const Rgb five = DistinctPalette()[5];
    // Qt's default icon drawing tints a pixmap in Selected mode, which would falsify the tile's
    // colours. Point (20, 20) is tile pixel (10, 10), which holds 5 in U.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected})
        EXPECT_EQ(survivor.pixmap(QSize(32, 32), mode).toImage().pixelColor(20, 20),
                  QColor(five.Red, five.Green, five.Blue));
    EXPECT_EQ(table->model()->index(0, 3).data().toInt(), 1);
}

TEST_F(MergeAssistant, SelectingARowMarksBothTilesOnTheMap) {
    // Setting the current row is enough to select the pair: the surviving tile becomes A and the
    // merged one B.
    table->setCurrentIndex(table->model()->index(0, 0));
    EXPECT_EQ(window.State().TileA, NumberOf(tiles[2]));
    EXPECT_EQ(window.State().TileB, NumberOf(tiles[3]));
    EXPECT_TRUE(CellShows(0, 1, CursorIndexA));   // U
    EXPECT_TRUE(CellShows(2, 1, CursorIndexB));   // V
    EXPECT_FALSE(CellShows(0, 0, CursorIndexA));  // S is not marked
    EXPECT_FALSE(window.Form->EditorDocument().CanUndo());  // selecting is no step
    // The close-ups frame the one pixel where the two differ, and only it.
    for (const char* closeUp : {"ImageTileA", "ImageTileB"}) {
        const std::vector<bool>& framed = window.Control<TZoomedImage>(closeUp)->Outlined();
        // One flag for each of the 16 x 16 tile pixels, row by row, so flag 0 is the top left
        // pixel that Twin changes.
        ASSERT_EQ(framed.size(), 256u);
        EXPECT_TRUE(framed[0]);
        EXPECT_EQ(std::count(framed.begin(), framed.end(), true), 1);
    }
}

TEST_F(MergeAssistant, MergeIsOneStepThatUndoTakesBack) {
    table->setCurrentIndex(table->model()->index(0, 0));
    // The merge is done when the click returns, so the tile count is read without waiting. The
    // candidate list is searched again in the background and needs WaitIdle first.
    Click("ButtonMerge");
    EXPECT_EQ(window.State().TileCount, 5);
    EXPECT_EQ(window.Text("LabelInfo"), "5 tiles");
    // NumberOf gives -1 when no tile has these pixels, so V is gone from the tile set and not
    // merely out of use.
    EXPECT_EQ(NumberOf(tiles[3]), -1);
    WaitIdle();
    EXPECT_TRUE(assistant->Candidates().empty());  // the list followed the merge

    Undo();
    EXPECT_EQ(window.State().TileCount, 6);
    EXPECT_NE(NumberOf(tiles[3]), -1);
    WaitIdle();
    EXPECT_EQ(assistant->Candidates().size(), 1u);
}

TEST_F(MergeAssistant, APlanReachesItsBudgetInOneUndoableStep) {
    auto* budget = assistant->findChild<QSpinBox*>("SpinBudget");
    budget->setValue(3);
    // The label takes up the budget as soon as the field changes, before there is a plan.
    EXPECT_EQ(window.Text("LabelInfo"), "6 tiles\n(budget 3)");
    Click("ButtonPlan");
    WaitIdle();
    ASSERT_TRUE(assistant->Plan());
    EXPECT_EQ(assistant->Plan()->Reached, 3);
    // One merge removes one tile, so going from 6 tiles to 3 takes three rows.
    EXPECT_EQ(assistant->findChild<QTableView*>("TablePlan")->model()->rowCount(), 3);
    // Taken before the plan is applied: three merges must then add a single step to the history.
    const size_t steps = window.Form->EditorDocument().History().UndoCount();

    Click("ButtonApplyPlan");
    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(window.Text("LabelInfo"), "3 tiles\n(budget 3)");
    EXPECT_EQ(window.Form->EditorDocument().History().UndoCount(), steps + 1);
    // The plan was for the map before it: it cannot be applied again.
    EXPECT_FALSE(assistant->findChild<QPushButton*>("ButtonApplyPlan")->isEnabled());

    Undo();
    EXPECT_EQ(window.State().TileCount, 6);
    // A budget of 0 means none, and the label loses its second line.
    budget->setValue(0);
    EXPECT_EQ(window.Text("LabelInfo"), "6 tiles");
}

TEST_F(MergeAssistant, PlansArePricedByTheChosenMeasure) {
    auto* measure = assistant->findChild<QComboBox*>("ComboMeasure");
    ASSERT_NE(measure, nullptr);
    assistant->findChild<QSpinBox*>("SpinBudget")->setValue(3);
    // The pairs tie the position in the combo box to the measure, so reordering its items breaks
    // this test.
    for (const auto& [index, expected] : {std::pair{0, DamageMeasure::Shape}, std::pair{1, DamageMeasure::Color}}) {
        measure->setCurrentIndex(index);
        // Waits before the click as well as after it, so that planning starts from an idle
        // assistant whatever the change of measure set going.
        WaitIdle();
        Click("ButtonPlan");
        WaitIdle();
        ASSERT_TRUE(assistant->Plan()) << index;
        EXPECT_EQ(assistant->Plan()->Measure, expected) << index;
        EXPECT_EQ(assistant->Plan()->Reached, 3);
    }
}

TEST_F(MergeAssistant, TheListFollowsAPaintThatMakesANewNearDuplicate) {
    // Looked up before painting, because afterwards no tile has these pixels and the lookup would
    // fail.
    const int32_t almost = NumberOf(tiles[1]);
    // At 34 differing pixels T is beyond the limit of 32, so it must not be in the list yet.
    // Otherwise the new entry at the end would prove nothing.
    for (const MergeCandidate& c : assistant->Candidates())
        ASSERT_TRUE(c.From != almost && c.To != almost);
    auto* map = window.Control("ImageMap");
    auto* closeUp = window.Control("ImageTileA");
    test::Click(map, Qt::LeftButton, {3 * 32 + 5, 5});  // T as A
    ASSERT_EQ(window.State().TileA, almost);
    // Pixel (15, 15) is number 255, well past the first 34, so it holds 1.
    test::Click(closeUp, Qt::RightButton, TilePixel(15, 15));  // the pen takes 1
    ASSERT_EQ(window.PenColor(), 1);
    // Two of T's 34 pixels of 3 become 1: it is now 32 pixels from S.
    Press(closeUp, Qt::LeftButton, TilePixel(0, 2), Qt::LeftButton);
    // The stroke covers columns 0 and 1 of row 2, which are pixels 2 x 16 + 0 = 32 and 33, the
    // last two that hold 3.
    Move(closeUp, Qt::LeftButton, TilePixel(1, 2));
    Release(closeUp, Qt::NoButton, TilePixel(1, 2), Qt::LeftButton);
    WaitIdle();

    std::vector<uint8_t> painted = tiles[1];
    painted[32] = painted[33] = 1;
    const int32_t now = NumberOf(painted);
    ASSERT_GE(now, 0);
    bool found = false;
    // The distance is now 34 - 2 = 32, exactly the limit, which still counts as near. The painted
    // tile, used once, goes into S, used four times.
    for (const MergeCandidate& c : assistant->Candidates())
        found = found || ((c.From == now && c.To == NumberOf(tiles[0])) && c.Pixels == 32);
    EXPECT_TRUE(found);
    // V into U is still listed beside the new pair.
    EXPECT_EQ(table->model()->rowCount(), 2);
}

TEST_F(MergeAssistant, TheReportTabCountsAndChartsTheUses) {
    ShowTab("Report");
    WaitIdle();
    auto* chart = assistant->findChild<TUsesChart*>("ChartUses");
    // Uses: S 4, U 3, E 2, T 1, V 1, N 1: bins 1, 2, 3-4.
    ASSERT_EQ(chart->Bins().size(), 3u);
    // T, V and N are used once, E twice, and S with 4 and U with 3 share the last bin.
    EXPECT_EQ(chart->Bins()[0].Tiles, 3);
    EXPECT_EQ(chart->Bins()[1].Tiles, 1);
    EXPECT_EQ(chart->Bins()[2].Tiles, 2);
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelUsedOnce")->text(), "Tiles used once: 3 of 6.");
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelPaletteDuplicates")->text(), "Palette duplicates: none.");
    EXPECT_TRUE(assistant->findChild<QLabel*>("LabelOffsets")->text().contains("Current (0, 0): 6."));
}

TEST_F(MergeAssistant, TheEditKeysWorkFromTheTableAndTheBudgetFieldAndSoDoTheButtons) {
    // Qt delivers keyboard shortcuts to the active window, so the key presses below would do
    // nothing without this and the wait.
    window.Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.Form.get()));
    table->setCurrentIndex(table->model()->index(0, 0));
    Click("ButtonMerge");
    ASSERT_EQ(window.State().TileCount, 5);

    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.State().TileCount, 6);
    ShowTab("Plan");
    auto* budget = assistant->findChild<QSpinBox*>("SpinBudget");
    // A spin box has a text field with an undo of its own, which could swallow Ctrl+Z. The tile
    // counts show that the keys reach the document's history instead.
    budget->setFocus();
    QTest::keyClick(budget, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.State().TileCount, 5);
    QTest::keyClick(budget, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.State().TileCount, 6);

    Click("ButtonRedo");
    EXPECT_EQ(window.State().TileCount, 5);
    Click("ButtonUndo");
    EXPECT_EQ(window.State().TileCount, 6);
    // The merge was the one step in the history, so after taking it back there is nothing left to
    // undo and one step to redo.
    EXPECT_FALSE(assistant->findChild<QPushButton*>("ButtonUndo")->isEnabled());
    EXPECT_TRUE(assistant->findChild<QPushButton*>("ButtonRedo")->isEnabled());
}

TEST_F(MergeAssistant, APlanRowSelectsItsPair) {
    MakePlan(3);
    auto* steps = assistant->findChild<QTableView*>("TablePlan");
    // Row 1 goes first, so that choosing row 0 is a real change even if it was current at the
    // start. Qt reports no change when the current index is set again.
    for (int row : {1, 0}) {
        const MergeStep step = assistant->Plan()->Steps[size_t(row)];
        steps->setCurrentIndex(steps->model()->index(row, 0));
        EXPECT_EQ(window.State().TileA, step.To) << row;
        EXPECT_EQ(window.State().TileB, step.From) << row;
        // Merged | Into, as the candidates.
        EXPECT_EQ(steps->model()->index(row, 0).data().toInt(), step.From);
        EXPECT_EQ(steps->model()->index(row, 1).data().toInt(), step.To);
    }
}

TEST_F(MergeAssistant, ProgressTextsClearWhenTheWorkEndsOrIsCancelled) {
    auto* work = assistant->findChild<QLabel*>("LabelWork");
    EXPECT_TRUE(work->text().isEmpty());
    EXPECT_FALSE(assistant->findChild<QProgressBar*>("ProgressWork")->isVisible());
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelCandidates")->text(), "1 candidates within 32 pixels among 6 tiles");

    ShowTab("Plan");
    assistant->findChild<QSpinBox*>("SpinBudget")->setValue(2);
    Click("ButtonPlan");
    // Cancelled before its result can arrive: nothing of it stays.
    ASSERT_TRUE(assistant->Busy());
    // Cancelling ends the busy state at once, although the worker thread may still be running.
    // That is why the threads are waited for separately below.
    assistant->findChild<QPushButton*>("ButtonCancel")->click();
    EXPECT_FALSE(assistant->Busy());
    EXPECT_TRUE(work->text().isEmpty());
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelPlan")->text(), "Planning cancelled.");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !assistant->ThreadsAlive(); }, 20000));
    // Handles whatever the ended thread left in the event queue. A late result must neither bring
    // the plan back nor replace the label's text.
    QCoreApplication::processEvents();
    EXPECT_FALSE(assistant->Plan());
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelPlan")->text(), "Planning cancelled.");

    // The same request once more, to show that a cancelled plan does not block the next one.
    Click("ButtonPlan");
    WaitIdle();
    EXPECT_TRUE(work->text().isEmpty());
    EXPECT_TRUE(assistant->findChild<QLabel*>("LabelPlan")->text().startsWith("The plan reaches 2 tiles"));
    // A search among six tiles can take less than a millisecond, so 0 is a valid time.
    EXPECT_GE(assistant->LastCandidatesMilliseconds(), 0);
}

// Whatever changes the map or its cut, the plan goes and cannot be applied.
TEST_F(MergeAssistant, APlanIsDroppedWhenItNoLongerFitsTheMap) {
    const struct {
        const char* Name;
        // Takes the fixture as an argument because the lambdas capture nothing. C++ does not let a
        // test's class reach protected members through a reference to its base, so the fixture's
        // members have to be public.
        std::function<void(MergeAssistant&)> Change;
    } changes[] = {
        {"tile size", [](MergeAssistant& test) { test.window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0); }},
        {"paint", [](MergeAssistant& test) {
             // T as A, its pixel of 3 as the pen, painted over one of its 1s.
             test::Click(test.window.Control("ImageMap"), Qt::LeftButton, {3 * 32 + 5, 5});
             auto* closeUp = test.window.Control("ImageTileA");
             // Pixel (0, 0) of T holds 3 and (15, 15) holds 1, so the stroke really alters the
             // tile.
             test::Click(closeUp, Qt::RightButton, TilePixel(0, 0));
             test::Click(closeUp, Qt::LeftButton, TilePixel(15, 15));
         }},
        {"undo", [](MergeAssistant& test) { test.Undo(); }},
        {"load", [](MergeAssistant& test) { test.Reload(); }},
    };
    for (const auto& change : changes) {
        // A step to undo first, then a plan of the map as it is.
        table->setCurrentIndex(table->model()->index(0, 0));
        // This merge is the step that the "undo" case takes back. It leaves 5 tiles, so the plan
        // for 3 still has merges to make.
        Click("ButtonMerge");
        WaitIdle();
        MakePlan(3);
        // Without this check the button could have been disabled from the start, and the check
        // after the change would pass for nothing.
        ASSERT_TRUE(assistant->findChild<QPushButton*>("ButtonApplyPlan")->isEnabled()) << change.Name;

        change.Change(*this);
        WaitIdle();
        EXPECT_FALSE(assistant->Plan()) << change.Name;
        EXPECT_FALSE(assistant->findChild<QPushButton*>("ButtonApplyPlan")->isEnabled()) << change.Name;
        EXPECT_EQ(assistant->findChild<QTableView*>("TablePlan")->model()->rowCount(), 0) << change.Name;
        ShowTab("Candidates");
        // Back to the map of the fixture for the next change.
        Reload();
        // Item 1 is the tile size that the fixture's map is made for. It matters after the "tile
        // size" case, which chose item 0.
        window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(1);
        WaitIdle();
        ASSERT_EQ(table->model()->rowCount(), 1) << change.Name;
    }
}

TEST_F(MergeAssistant, APlanMadeWhileHiddenChangesIsDroppedToo) {
    MakePlan(3);
    window.Control<QDockWidget>("DockMergeAssistant")->close();
    window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0);
    // Read without waiting: the plan must be gone as soon as the size changes, even though the
    // panel is closed.
    EXPECT_FALSE(assistant->Plan());
    window.Control<QAction>("ActionMergeAssistant")->trigger();
    EXPECT_FALSE(assistant->findChild<QPushButton*>("ButtonApplyPlan")->isEnabled());
}

// The palette: 20 repeats the colour of 1 (both used), 40 that of 2 (40 unused).
class PaletteWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TIndexedImage image = TileMapImage(16, 3, {0, 1, 2}, {SolidTile(16, 1), SolidTile(16, 2), SolidTile(16, 20)});
        PaletteColors palette = DistinctPalette();
        // The palette is changed before it is written into the image, so the repeated colours are
        // in the file that the window imports.
        palette[20] = palette[1];
        palette[40] = palette[2];
        image.WritePalette(palette);
        window.Import(window.WriteMap("map.bmp", image));
        window.Show();
        window.Control<QAction>("ActionPalette")->trigger();
        paletteWindow = window.Form->findChild<TPaletteWindow*>();
        ASSERT_NE(paletteWindow, nullptr);
        ASSERT_TRUE(paletteWindow->isVisible());
    }

    // The colour at the centre of the close-ups' pointer.
    QColor PenCursorColor(const char* closeUp) const {
        // Reads the picture of the cursor set on the widget, so no real mouse pointer has to be
        // over it.
        return window.Control(closeUp)->cursor().pixmap().toImage().pixelColor(PenCursorCentre, PenCursorCentre);
    }
    QColor Shown(int entry) const {
        const Rgb rgb = window.Pictures().ImageMap.Palette()[size_t(entry)];
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    }

    TWindowFixture window;
    TPaletteWindow* paletteWindow = nullptr;
};

TEST_F(PaletteWindow, MarksUsedAndDuplicatedEntries) {
    const PaletteEntryMarks& marks = paletteWindow->Marks();
    for (int entry : {1, 2, 20})
        EXPECT_TRUE(marks.Used[size_t(entry)]) << entry;
    EXPECT_FALSE(marks.Used[0]);
    EXPECT_FALSE(marks.Used[7]);  // the fixture's background lies in no cell here
    // An entry is marked when another used entry has its colour. 1 and 20 are both in use and both
    // marked; 2 shares its colour with 40, which no cell uses, so neither is.
    EXPECT_TRUE(marks.Duplicate[1]);
    EXPECT_TRUE(marks.Duplicate[20]);
    EXPECT_FALSE(marks.Duplicate[2]);
    EXPECT_FALSE(marks.Duplicate[40]);
}

TEST_F(PaletteWindow, ClickingAnEntrySetsThePenAndThePointerShowsIt) {
    auto* grid = paletteWindow->Grid();
    test::Click(grid, Qt::LeftButton, TPaletteGrid::EntryCentre(9));
    EXPECT_EQ(window.PenColor(), 9);
    EXPECT_EQ(PenCursorColor("ImageTileA"), Shown(9));
    EXPECT_EQ(PenCursorColor("ImageTileB"), Shown(9));
    // The first 13 characters are exactly "Pen: entry 9,", so the rest of the label is left open.
    EXPECT_EQ(paletteWindow->findChild<QLabel*>("LabelPen")->text().left(13), "Pen: entry 9,");

    // Painting with it puts entry 9 into the tile.
    auto* closeUp = window.Control("ImageTileA");
    test::Click(closeUp, Qt::LeftButton, TilePixel(2, 2));
    // A tile takes 256 bytes, and row 2, column 2 lies at 2 x 16 + 2 = 34 within it.
    EXPECT_EQ(window.State().Tiles[size_t(window.State().TileA * 256 + 2 * 16 + 2)], 9);
}

TEST_F(PaletteWindow, ThePointerFollowsAPenPickedFromACloseUp) {
    // No tile of this map holds 200, so a pick from a close-up is bound to change the pen.
    test::Click(paletteWindow->Grid(), Qt::LeftButton, TPaletteGrid::EntryCentre(200));
    ASSERT_EQ(PenCursorColor("ImageTileA"), Shown(200));
    auto* closeUp = window.Control("ImageTileB");
    Press(closeUp, Qt::RightButton, TilePixel(3, 3), Qt::RightButton);
    // Picked while the button is still down.
    EXPECT_EQ(PenCursorColor("ImageTileB"), Shown(window.PenColor()));
    // Rules out that the comparison before it passed with the old pen still in place.
    EXPECT_NE(window.PenColor(), 200);
    Release(closeUp, Qt::NoButton, TilePixel(3, 3), Qt::RightButton);
    EXPECT_EQ(PenCursorColor("ImageTileA"), Shown(window.PenColor()));
}

}  // namespace
}  // namespace quarvel::test
