/*
 * Checks the ways a map gets into the window, by drop, by the recent maps menu and by a path given
 * at start, and what each leaves in the saved list of recent maps. That list lives in the settings
 * and outlasts a window, so the fixture clears it around every test. Maps are written to files
 * first, then opened, and the tile count tells which one is loaded. Questions and errors go to the
 * fixture's recorded dialogs, except in the last test, which opens the real file dialog.
 */
#include "GuiTestSupport.h"

#include "app/ProgramSettings.h"
#include "app/TDialogs.h"
#include "app/TRecentMapsMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QMimeData>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace quarvel::test {
namespace {

// Every test starts with an empty list of recent maps in the run's own
// configuration folder (see GuiTestMain).
class OpeningMaps : public ::testing::Test {
protected:
    // The window is a member and is built before SetUp runs. Clearing in TearDown too gives the
    // next test's window an empty list from its construction on.
    void SetUp() override { ClearRecentMaps(); }
    void TearDown() override { ClearRecentMaps(); }

    // Drops `path` on the window as a file manager would, and lets the
    // queued opening run.
    void Drop(const std::string& path) {
        // The drag events keep a pointer to this data and do not own it, so it has to outlive both
        // of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Form.get(), &drop);
        ASSERT_TRUE(drop.isAccepted());
        QCoreApplication::processEvents();
    }

    // The items of File > Open Recent as the user sees them when it opens.
    QStringList RecentItems() const {
        auto* menu = window.Control<TRecentMapsMenu>("MenuOpenRecent");
        // Emitted by hand, since the menu brings its items up to date on this signal. Reading the
        // actions without it could give an old list.
        emit menu->aboutToShow();
        QStringList items;
        // Leaves the maps alone by skipping the separator and the entry that clears the list.
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->objectName() != "ActionClearRecent")
                items << action->text();
        return items;
    }

    TWindowFixture window;
};

TEST_F(OpeningMaps, ADroppedFileIsImported) {
    const std::string path = window.WriteMap("dropped.bmp", LetterMapImage(16, 3, "ABC"));

    Drop(path);

    EXPECT_EQ(window.State().TileCount, 3);
    EXPECT_EQ(window.Form->EditorDocument().Path(), path);
    EXPECT_TRUE(window.Dialogs->Errors.empty());
}

TEST_F(OpeningMaps, ADragWithoutAFileIsRefused) {
    QMimeData data;
    data.setText(QStringLiteral("not a file"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so an accepted event could come only from the window's own handling.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(window.Form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// Name also becomes part of the test's name, where googletest needs it to be unique and made of
// letters and digits.
struct DropPromptCase {
    const char* Name;
    ExportChangesAnswer Answer;
    int TileCountAfter;
};

// googletest finds this by argument type and uses it in its messages; without it the case would be
// printed as raw bytes.
void PrintTo(const DropPromptCase& c, std::ostream* out) { *out << c.Name; }

class OpeningMapsPrompt : public OpeningMaps, public ::testing::WithParamInterface<DropPromptCase> {};

TEST_P(OpeningMapsPrompt, DroppingOverUnexportedChangesAsksFirst) {
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 4, "AABC")));
    // x = 64 lies in cell 2 at 32 screen pixels a cell, so the letter B becomes tile B. The
    // replacement then takes the map from 3 tiles to 2, which is the unexported change.
    Click(window.Control("ImageMap"), Qt::RightButton, {2 * 32, 0});
    QTest::mouseClick(window.Button("SpeedButtonReplaceAB"), Qt::LeftButton);
    ASSERT_EQ(window.State().TileCount, 2);
    // Queued before the drop, because the question is asked while the drop is being handled.
    window.Dialogs->ExportChangesAnswers.push_back(GetParam().Answer);

    Drop(window.WriteMap("dropped.bmp", LetterMapImage(16, 1, "D")));

    // Asked exactly once, and about the map that would be lost, not the dropped one.
    EXPECT_EQ(window.Dialogs->ExportChangesAsked, std::vector<std::string>{"map.bmp"});
    EXPECT_EQ(window.State().TileCount, GetParam().TileCountAfter);
}

INSTANTIATE_TEST_SUITE_P(Answers, OpeningMapsPrompt,
                         ::testing::Values(DropPromptCase{"Discard", ExportChangesAnswer::Discard, 1},
                                           DropPromptCase{"Cancel", ExportChangesAnswer::Cancel, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OpeningMaps, OpenRecentListsTheLastTenMapsNewestFirstOnceEach) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(window.WriteMap("map" + std::to_string(i) + ".bmp", LetterMapImage(16, 1, "A")));
    for (const std::string& path : paths)
        window.Import(path);
    // Map 5 is already in the list, so this must move its entry and not add a second.
    window.Import(paths[5]);  // again: it moves to the top

    QStringList expected{"&1 map5.bmp"};
    int number = 2;
    // Gives map5, then 11 down to 6, then 4, 3 and 2: ten in all, with 0 and 1 pushed out. The
    // ampersand marks the access key, so the tenth is written "1&0" to be reached with 0.
    for (int i = 11; i >= 0 && expected.size() < MaxRecentMaps; --i)
        if (i != 5)
            expected << (number < 10 ? QStringLiteral("&%1 map%2.bmp").arg(number++).arg(i)
                                     : QStringLiteral("1&0 map%1.bmp").arg(i));
    EXPECT_EQ(RecentItems(), expected);
    EXPECT_EQ(RecentMaps().front(), paths[5]);
}

TEST_F(OpeningMaps, ChoosingARecentMapOpensItAndAMissingOneLeavesTheList) {
    const std::string first = window.WriteMap("first.bmp", LetterMapImage(16, 3, "ABC"));
    const std::string second = window.WriteMap("second.bmp", LetterMapImage(16, 1, "A"));
    window.Import(first);
    window.Import(second);
    ASSERT_EQ(window.State().TileCount, 1);
    auto* menu = window.Control<TRecentMapsMenu>("MenuOpenRecent");
    emit menu->aboutToShow();

    menu->actions().at(1)->trigger();  // "&2 first.bmp"
    EXPECT_EQ(window.State().TileCount, 3);
    // Opening a map from the menu moves it to the front, so second.bmp is now the item at position
    // 1.
    EXPECT_EQ(RecentMaps(), (std::vector<std::string>{first, second}));

    std::filesystem::remove(second);
    // The missing file is still offered here. It leaves the list when it is chosen and fails to
    // open, with one error shown.
    emit menu->aboutToShow();
    menu->actions().at(1)->trigger();  // "&2 second.bmp", now gone
    EXPECT_EQ(window.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(RecentMaps(), std::vector<std::string>{first});
    EXPECT_EQ(RecentItems(), QStringList{"&1 first.bmp"});
}

TEST_F(OpeningMaps, TheMenuIsDisabledUntilAMapIsOpened) {
    EXPECT_FALSE(window.Control<TRecentMapsMenu>("MenuOpenRecent")->isEnabled());
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 1, "A")));
    EXPECT_TRUE(window.Control<TRecentMapsMenu>("MenuOpenRecent")->isEnabled());
}

TEST_F(OpeningMaps, TheMapNamedAtStartIsRemembered) {
    // The file must exist before the window that opens it is built, so it cannot be written with
    // that window's own helper.
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("start.bmp")).toStdString();
    WriteFileBytes(path, EncodeBmp(LetterMapImage(16, 2, "AB")));
    // A second window beside the fixture's. Both share the saved list, which was empty until now.
    TWindowFixture started(path);
    EXPECT_EQ(started.State().TileCount, 2);
    EXPECT_EQ(RecentMaps(), std::vector<std::string>{path});
}

// The files under `folder`, relative to it: "a, b/c".
std::string FilesUnder(const QString& folder) {
    QStringList files;
    // Hidden files are included, so a stray dot file would show up too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting keeps the text comparable.
    files.sort();
    return files.join(QStringLiteral(", ")).toStdString();
}

// The real file dialog, opened and cancelled, then a map remembered: the
// configuration folder (the run's own, see GuiTestMain) holds the program's
// own file and nothing of Qt's (the dialog would leave QtProject.conf).
TEST_F(OpeningMaps, OnlyTheProgramsOwnSettingsAreWritten) {
    // The settings file lies in the organisation's folder, so one level up is the root where other
    // programs' files would appear.
    const QString configuration = QFileInfo(QSettings().fileName()).absolutePath() + "/..";
    {
        TQtDialogs dialogs(window.Form.get());
        // Set before the dialog opens, because OpenImportFile does not return until the dialog is
        // closed. The timer fires inside the dialog's own event loop and rejects it; without this
        // the test would hang.
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget))
                    dialog->reject();
        });
        EXPECT_EQ(dialogs.OpenImportFile(), std::nullopt);
    }
    // Importing adds a recent map, which gives the program something to write to its settings
    // file.
    window.Import(window.WriteMap("map.bmp", LetterMapImage(16, 1, "A")));

    EXPECT_EQ(FilesUnder(configuration), "Quarvel/quarvel.ini");
    // QSettings builds the file's path from these two names, so changing either would lose users
    // their saved settings.
    EXPECT_EQ(QCoreApplication::organizationName(), "Quarvel");
    EXPECT_EQ(QCoreApplication::applicationName(), "quarvel");
}

}  // namespace
}  // namespace quarvel::test
