/*
 * Drives the merge assistant on a three-cell map whose second tile is the first one turned upside
 * down with one pixel changed, so the pair is close only when flips count. The fixture imports the
 * map, opens the assistant and finds the two check boxes that share one flips choice. The
 * assistant may still be busy after a change, so the tests wait until it is idle before reading
 * candidates or a plan. Merges from a plan and from the list are then judged by the pixels of the
 * third cell.
 */
#include "GuiTestSupport.h"

#include "app/TMergeAssistant.h"
#include "tiles/FlipClasses.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// A 16 x 16 tile with no symmetry, and the same with one pixel changed
// drawn upside down: far apart as they are, one pixel apart with flips.
std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> tile(256);
    // Values run from 10 to 49: i = 0 gives 10, and i = 16, the first pixel of row 1, gives 10 +
    // 115 % 40 = 45.
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = uint8_t(10 + (i * 7 + i / 16 * 3) % 40);
    return tile;
}

std::vector<uint8_t> NearMirror() {
    std::vector<uint8_t> changed = Pattern();
    // 60 lies outside the 10 to 49 of Pattern, so this pixel surely differs; the flip then takes
    // it from the top row to the bottom one.
    changed[0] = 60;
    std::vector<uint8_t> mirrored(256);
    OrientTile(changed.data(), 16, Orientation::Vertical, mirrored.data());
    return mirrored;
}

class FlipMerges : public ::testing::Test {
public:
    void SetUp() override {
        window.Import(window.WriteMap("map.bmp", TileMapImage(16, 3, {0, 0, 1}, {Pattern(), NearMirror()})));
        ASSERT_EQ(window.State().TileCount, 2);
        window.Show();
        window.Control<QAction>("ActionMergeAssistant")->trigger();
        assistant = window.Form->findChild<TMergeAssistant*>();
        ASSERT_NE(assistant, nullptr);
        WaitIdle();
        planFlips = assistant->findChild<QCheckBox*>("CheckPlanFlips");
        reportFlips = assistant->findChild<QCheckBox*>("CheckCountFlips");
        ASSERT_NE(planFlips, nullptr);
        ASSERT_NE(reportFlips, nullptr);
    }

    // Keeps the event loop running while it waits, for up to 20 seconds.
    void WaitIdle() { ASSERT_TRUE(QTest::qWaitFor([this] { return !assistant->Busy(); }, 20000)); }
    // Hides the free Click, which takes a widget, inside these tests.
    void Click(const char* button) { QTest::mouseClick(assistant->findChild<QPushButton*>(button), Qt::LeftButton); }

    // The pixels the map shows in cell (column, 0).
    std::vector<uint8_t> Cell(int column) const {
        const TIndexedImage map = window.Form->EditorDocument().PlainMapCopy();
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 16; ++y)
            pixels.insert(pixels.end(), map.PixelRow(y) + column * 16, map.PixelRow(y) + column * 16 + 16);
        return pixels;
    }

    TWindowFixture window;
    TMergeAssistant* assistant = nullptr;
    QCheckBox* planFlips = nullptr;
    QCheckBox* reportFlips = nullptr;
};

TEST_F(FlipMerges, OneChoiceOnBothTabsCountsListsAndPlansWithFlips) {
    EXPECT_FALSE(planFlips->isChecked());
    EXPECT_TRUE(assistant->Candidates().empty());  // far apart as they are

    planFlips->setChecked(true);
    WaitIdle();
    EXPECT_TRUE(reportFlips->isChecked());
    // Still 2 with flips: the tiles are one pixel short of being exact mirror images.
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles\n(2 with flips)");
    ASSERT_EQ(assistant->Candidates().size(), 1u);
    auto* table = assistant->findChild<QTableView*>("TableCandidates");
    EXPECT_EQ(table->model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("0 flipped vertical"));
    EXPECT_EQ(table->model()->index(0, 3).data().toInt(), 1);
    EXPECT_EQ(assistant->findChild<QLabel*>("LabelCandidates")->text(),
              "1 candidates within 32 pixels among 2 tiles with flips");

    // Unchecked on the Report tab: off everywhere, the list as before.
    reportFlips->setChecked(false);
    WaitIdle();
    EXPECT_FALSE(planFlips->isChecked());
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles");
    EXPECT_TRUE(assistant->Candidates().empty());
}

TEST_F(FlipMerges, APlanWithFlipsDrawsTheSurvivorMirroredAndUndoTakesItBack) {
    planFlips->setChecked(true);
    WaitIdle();
    const std::vector<uint8_t> before = Cell(2);
    assistant->findChild<QSpinBox*>("SpinBudget")->setValue(1);
    Click("ButtonPlan");
    WaitIdle();
    ASSERT_TRUE(assistant->Plan());
    EXPECT_TRUE(assistant->Plan()->Flips);
    ASSERT_EQ(assistant->Plan()->Steps.size(), 1u);
    EXPECT_EQ(assistant->Plan()->Steps[0].Flip, Orientation::Vertical);
    EXPECT_EQ(assistant->findChild<QTableView*>("TablePlan")->model()->index(0, 1).data().toString(),
              QStringLiteral("0 flipped vertical"));

    Click("ButtonApplyPlan");
    std::vector<uint8_t> expected(256);
    OrientTile(Pattern().data(), 16, Orientation::Vertical, expected.data());
    // Read without waiting, since the click itself changes the map. The cell holds tile 0
    // mirrored, so its bottom left pixel is 10, no longer 60.
    EXPECT_EQ(Cell(2), expected);
    // The mirrored survivor differs from tile 0 as plain pixels, hence 2 tiles, but is its exact
    // mirror image, hence 1 with flips.
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles\n(1 with flips) (budget 1)");

    window.Control<QAction>("ActionUndo")->trigger();
    EXPECT_EQ(Cell(2), before);
    window.Control<QAction>("ActionRedo")->trigger();
    EXPECT_EQ(Cell(2), expected);
}

TEST_F(FlipMerges, TheMergeButtonPutsTheMirroredSurvivorInTheCells) {
    planFlips->setChecked(true);
    WaitIdle();
    auto* table = assistant->findChild<QTableView*>("TableCandidates");
    // The candidate is made the current row first, as the Merge button takes no other argument.
    table->setCurrentIndex(table->model()->index(0, 0));
    Click("ButtonMerge");
    std::vector<uint8_t> expected(256);
    OrientTile(Pattern().data(), 16, Orientation::Vertical, expected.data());
    EXPECT_EQ(Cell(2), expected);
    EXPECT_EQ(window.Form->EditorDocument().UndoName(), "Merge 1 into 0 flipped vertical");
}

}  // namespace
}  // namespace quarvel::test
