/*
 * Checks the menus, shortcuts, undo history, window title and the question about unexported
 * changes by acting on the main window as a user would. The fixture imports a small map, and
 * ReplaceB makes the one edit that many of the tests start from. File dialogs and questions are
 * answered from lists in window.Dialogs, so an answer has to be pushed before the action that asks
 * for it; the same object records what was asked and which errors were shown. Tests that export
 * then read the file back from disk.
 */
#include "GuiTestSupport.h"

#include "imaging/BmpReader.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace quarvel::test {
namespace {

// Tiles A A B C in one row: A is tile 0 (two uses), B 1, C 2.
class MenuAndHistory : public ::testing::Test {
protected:
    void SetUp() override {
        mapPath = window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC"));
        window.Import(mapPath);
        ASSERT_EQ(window.State().TileCount, 3);
        map = window.Control("ImageMap");
    }

    QAction* Action(const char* name) const { return window.Control<QAction>(name); }

    // ">" after selecting B: every B becomes A, a step named "Replace 1 by 0".
    void ReplaceB() {
        // Cells are shown 32 pixels wide, so x = 64 is the third cell, the B. The click makes tile
        // 1 the B selection, while A is still tile 0.
        Click(map, Qt::RightButton, {2 * 32, 0});
        QTest::mouseClick(window.Button("SpeedButtonReplaceAB"), Qt::LeftButton);
        // Only A and C are left. A failure here leaves this helper but not the calling test, which
        // goes on.
        ASSERT_EQ(window.State().TileCount, 2);
    }

    // Sends a key combination to the shown, active window.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Shortcuts fire only in an active window, hence the activation first. The result of the
        // wait is ignored, so the key is sent even where no window ever becomes active.
        window.Show();
        window.Form->activateWindow();
        (void)QTest::qWaitForWindowActive(window.Form.get());
        QTest::keyClick(window.Form.get(), key, modifiers);
    }

    TWindowFixture window;
    std::string mapPath;
    QWidget* map = nullptr;
};

TEST_F(MenuAndHistory, TheMenuBarHoldsFileEditAndTools) {
    auto* bar = window.Control<QMenuBar>("MenuBarMain");
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Tools"}));
    QStringList file;
    // Separators have no text of their own and would put empty strings in the list, so they are
    // left out.
    for (QAction* action : window.Control<QMenu>("MenuFile")->actions())
        if (!action->isSeparator())
            file << action->text();
    EXPECT_EQ(file, (QStringList{"&Import...", "Open &Recent", "&Export...", "Export &Tiled map...", "&Quit"}));
    ASSERT_NE(window.Control<QMenu>("MenuTools"), nullptr);
    QStringList tools;
    for (QAction* action : window.Control<QMenu>("MenuTools")->actions())
        tools << action->text();
    EXPECT_EQ(tools, (QStringList{"&Merge assistant...", "&Palette..."}));
    // Every control of the tools panel keeps its place inside the client area.
    EXPECT_EQ(window.Control("PanelTools")->parentWidget(), window.Form->ClientArea());
    EXPECT_EQ(window.Control("PanelTools")->y(), 717 - 341);
}

TEST_F(MenuAndHistory, TheKeysAreBoundOnEveryPlatform) {
    EXPECT_EQ(Action("ActionImport")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Action("ActionExport")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(Action("ActionQuit")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(Action("ActionUndo")->shortcut(), QKeySequence("Ctrl+Z"));
    // Redo has two shortcuts, and the comparison covers their order as well.
    EXPECT_EQ(Action("ActionRedo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
}

TEST_F(MenuAndHistory, UndoAndRedoAreNamedWithTheStepAndGiveThePictureBack) {
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
    // B is selected before the first picture is taken, because undo brings the selection back too
    // and the overlay is part of the shown picture.
    Click(map, Qt::RightButton, {2 * 32, 0});
    const TIndexedImage loaded = window.ShownMap();  // with B's overlay
    ReplaceB();
    EXPECT_EQ(Action("ActionUndo")->text(), "&Undo Replace 1 by 0");
    const TIndexedImage replaced = window.ShownMap();

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.State().TileCount, 3);
    // Comparing the encoded bytes checks the whole picture at once.
    EXPECT_EQ(EncodeBmp(window.ShownMap()), EncodeBmp(loaded));
    EXPECT_EQ(window.State().TileB, 1);
    EXPECT_EQ(Action("ActionRedo")->text(), "&Redo Replace 1 by 0");
    EXPECT_EQ(window.Text("LabelInfo"), "3 tiles");

    // Redo once with each of its shortcuts; the undo in between gives the second one a step to
    // redo.
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(EncodeBmp(window.ShownMap()), EncodeBmp(replaced));
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(EncodeBmp(window.ShownMap()), EncodeBmp(replaced));
    EXPECT_EQ(window.Text("LabelInfo"), "2 tiles");
}

TEST_F(MenuAndHistory, UndoingATileSizeChangeSetsTheSizeListBack) {
    // Index 0 is size 8 and index 1 is size 16, the size after the import. Undo has to set both
    // the state and the list, or the list would show a size not in use.
    window.Control<QComboBox>("ComboBoxSize")->setCurrentIndex(0);
    ASSERT_EQ(window.State().TileSize, 8);
    Action("ActionUndo")->trigger();
    EXPECT_EQ(window.State().TileSize, 16);
    EXPECT_EQ(window.Control<QComboBox>("ComboBoxSize")->currentIndex(), 1);
}

TEST_F(MenuAndHistory, TheTitleNamesTheFileAndMarksUnexportedChanges) {
    EXPECT_EQ(window.Form->windowTitle(), "map.bmp - Quarvel v1.0");
    ReplaceB();
    EXPECT_EQ(window.Form->windowTitle(), "map.bmp* - Quarvel v1.0");
    window.Dialogs->ExportAnswers.push_back(window.PathOf("copy.bmp"));
    Key(Qt::Key_S, Qt::ControlModifier);
    // Exporting takes over the new file name and clears the mark.
    EXPECT_EQ(window.Form->windowTitle(), "copy.bmp - Quarvel v1.0");
    Action("ActionUndo")->trigger();
    // The mark compares with the last export, not with the import: undoing gives the imported
    // picture back, but copy.bmp holds the replaced one.
    EXPECT_EQ(window.Form->windowTitle(), "copy.bmp* - Quarvel v1.0");
}

TEST_F(MenuAndHistory, CtrlOAsksForTheFileToImport) {
    const std::string other = window.WriteMap("other.bmp", LetterMapImage(16, 2, "CC"));
    window.Dialogs->ImportAnswers.push_back(other);
    Key(Qt::Key_O, Qt::ControlModifier);
    // The other map is C twice, so one tile shows that it was loaded. With no edit made before,
    // the question is skipped.
    EXPECT_EQ(window.State().TileCount, 1);
    EXPECT_TRUE(window.Dialogs->ExportChangesAsked.empty());
}

// One answer to the question and what has to follow: GoesOn tells whether the close, quit or
// import is carried out, Exports whether the map file on disk is changed.
struct PromptCase {
    const char* Name;
    ExportChangesAnswer Answer;
    bool GoesOn;
    bool Exports;
};

// Runs each test below once per PromptCase, on top of the same imported map.
class ExportChangesPrompt : public MenuAndHistory, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ExportChangesPrompt, ClosingTheWindowAsksFirst) {
    const PromptCase& c = GetParam();
    ReplaceB();
    window.Show();
    window.Dialogs->ExportChangesAnswers.push_back(c.Answer);
    // close() returns false when the window refuses to close, as it must after Cancel.
    EXPECT_EQ(window.Form->close(), c.GoesOn);
    EXPECT_EQ(window.Dialogs->ExportChangesAsked, std::vector<std::string>{"map.bmp"});
    EXPECT_EQ(ReadBmpFile(mapPath).Width(), 64);
    // The file is not zoomed: cells are 16 pixels wide, so pixel 32 is the first one of the third
    // cell. It reads 1 only if the replacement was written. No export path is pushed, so Export
    // has to write to the imported file itself.
    EXPECT_EQ(ReadBmpFile(mapPath).PixelRow(0)[32] == 1, c.Exports) << "cell B became A in the file";
    EXPECT_EQ(window.Form->isVisible(), !c.GoesOn);
}

TEST_P(ExportChangesPrompt, QuitAsksFirst) {
    const PromptCase& c = GetParam();
    ReplaceB();
    window.Show();
    window.Dialogs->ExportChangesAnswers.push_back(c.Answer);
    Key(Qt::Key_Q, Qt::ControlModifier);
    // Exactly one question: quitting also closes the window, and that must not ask again.
    EXPECT_EQ(window.Dialogs->ExportChangesAsked.size(), 1u);
    EXPECT_EQ(window.Form->isVisible(), !c.GoesOn);
    EXPECT_EQ(ReadBmpFile(mapPath).PixelRow(0)[32] == 1, c.Exports);
}

TEST_P(ExportChangesPrompt, ImportingAnotherMapAsksFirst) {
    const PromptCase& c = GetParam();
    const std::string other = window.WriteMap("other.bmp", LetterMapImage(16, 2, "CC"));
    ReplaceB();
    window.Dialogs->ExportChangesAnswers.push_back(c.Answer);
    window.Import(other);
    EXPECT_EQ(window.Dialogs->ExportChangesAsked, std::vector<std::string>{"map.bmp"});
    // Going on loads the map with the single tile C; Cancel keeps the edited map with its two
    // tiles, A and C.
    EXPECT_EQ(window.State().TileCount, c.GoesOn ? 1 : 2);
    EXPECT_EQ(window.Dialogs->ImportAnswers.empty(), c.GoesOn) << "the file dialog runs only when going on";
    EXPECT_EQ(ReadBmpFile(mapPath).PixelRow(0)[32] == 1, c.Exports);
}

// The last argument names each case after its answer instead of a number. Such names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, ExportChangesPrompt,
                         ::testing::Values(PromptCase{"Export", ExportChangesAnswer::Export, true, true},
                                           PromptCase{"Discard", ExportChangesAnswer::Discard, true, false},
                                           PromptCase{"Cancel", ExportChangesAnswer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MenuAndHistory, NothingIsAskedWithoutUnexportedChanges) {
    ReplaceB();
    // Undo leads back to the picture as imported, which counts as unchanged, so closing needs no
    // answer and none is pushed.
    Action("ActionUndo")->trigger();
    window.Show();
    EXPECT_TRUE(window.Form->close());
    EXPECT_TRUE(window.Dialogs->ExportChangesAsked.empty());
}

TEST_F(MenuAndHistory, AFailedExportFromThePromptKeepsTheWindowOpen) {
    ReplaceB();
    window.Show();
    // The file has to go first, since a folder cannot be created under a name that is taken.
    std::filesystem::remove(mapPath);
    std::filesystem::create_directory(mapPath);  // a folder cannot be written as a file
    window.Dialogs->ExportChangesAnswers.push_back(ExportChangesAnswer::Export);
    // Had the window closed after the failed export, the edit would be lost.
    EXPECT_FALSE(window.Form->close());
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_TRUE(window.Form->isVisible());
}

TEST(MenuWithoutMap, ExportSaysThereIsNoMapAndWritesNothing) {
    TWindowFixture window;
    // This answer must stay unused: the missing map has to be noticed before a file name is asked
    // for, so no export is proposed and no file appears.
    window.Dialogs->ExportAnswers.push_back(window.PathOf("empty.bmp"));
    QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
    ASSERT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_NE(window.Dialogs->Errors[0].find("no map"), std::string::npos);
    EXPECT_TRUE(window.Dialogs->ProposedExports.empty());
    EXPECT_FALSE(std::filesystem::exists(window.PathOf("empty.bmp")));
}

TEST_F(MenuAndHistory, ARightDragFromTheMapOntoTheSheetSelectsTheSheetTile) {
    // Both controls need their places on screen before points can be converted between them.
    window.Show();
    QWidget* sheet = window.Control("ImageTileset");
    Press(map, Qt::RightButton, {0, 0}, Qt::RightButton);  // B = tile 0 (A)
    ASSERT_EQ(window.State().TileB, 0);
    // Over the sheet's third tile (C, tile 2), given in the map's coordinates.
    const QPoint overSheet = map->mapFromGlobal(sheet->mapToGlobal(QPoint(2 * 32 + 5, 5)));
    Move(map, Qt::RightButton, overSheet);
    Release(map, Qt::NoButton, overSheet, Qt::RightButton);
    EXPECT_EQ(window.State().TileB, 2);
}

TEST_F(MenuAndHistory, ALeftDragStillFollowsThePressedControl) {
    window.Show();
    QWidget* sheet = window.Control("ImageTileset");
    // The sheet tile under the release point is 2, so a left drag that picked from the sheet, as
    // the right one does, would change A from 1 to 2.
    Press(map, Qt::LeftButton, {2 * 32, 0}, Qt::LeftButton);  // A = tile 1 (B)
    const QPoint overSheet = map->mapFromGlobal(sheet->mapToGlobal(QPoint(2 * 32 + 5, 5)));
    Move(map, Qt::LeftButton, overSheet);
    Release(map, Qt::NoButton, overSheet, Qt::LeftButton);
    // The map cell under the point (outside the map: nothing), not the sheet.
    EXPECT_EQ(window.State().TileA, 1);
}

}  // namespace
}  // namespace quarvel::test
