/*
 * Takes pictures through the window's import and export and reads the filters the file dialogs
 * offer. The first test writes a PNG, imports it, exports it twice with queued answers and
 * compares the files with direct encodings of the source picture. The second opens the Qt dialogs
 * themselves, lets a timer read their filters and cancels them.
 */
#include "GuiTestSupport.h"

#include "app/TDialogs.h"
#include "imaging/PictureFile.h"
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"
#include "views/CursorPalette.h"

#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

TEST(PictureFormats, ImportsAPngAndExportsByTheChosenExtension) {
    TWindowFixture window;
    window.Show();
    const TIndexedImage picture = LetterMapImage(16, 4, "AABC");
    const std::string png = window.PathOf("map.png");
    WritePngFile(picture, png);

    window.Import(png);
    ASSERT_TRUE(window.Dialogs->Errors.empty()) << window.Dialogs->Errors.front();
    EXPECT_EQ(window.State().TileCount, 3);

    for (const char* name : {"out.png", "out.bmp"}) {
        // The answer must be queued before the click, because the export asks for its file name
        // while the click is handled.
        window.Dialogs->ExportAnswers.push_back(window.PathOf(name));
        QTest::mouseClick(window.Button("SpeedButtonExport"), Qt::LeftButton);
    }
    EXPECT_TRUE(window.Dialogs->Errors.empty());
    // The export proposes the imported PNG, so a plain Export writes a PNG back.
    EXPECT_EQ(window.Dialogs->ProposedExports.front(), png);

    // The files keep the picture's own colours, the reserved entries too.
    const TIndexedImage& expected = picture;
    EXPECT_EQ(ReadFileBytes(window.PathOf("out.png")), EncodePng(expected));
    EXPECT_EQ(ReadFileBytes(window.PathOf("out.bmp")), EncodeBmp(expected));
}

// Runs `open` while a timer looks at the file dialog it shows, then cancels it.
QStringList FiltersOfTheDialogOpenedBy(const std::function<void()>& open) {
    QStringList filters;
    // The timer is armed before open(), which blocks in the dialog's own event loop; that loop
    // then fires it. If no file dialog is visible, the returned list stays empty.
    QTimer::singleShot(0, [&filters] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                filters = dialog->nameFilters();
                dialog->reject();
            }
    });
    open();
    return filters;
}

TEST(PictureFormats, FileDialogsOfferBitmapsAndPngs) {
    QWidget parent;
    TQtDialogs dialogs(&parent);
    // Starts with a value, so an empty result below proves that cancelling the dialog cleared it.
    std::optional<std::string> chosen = std::string("not asked");
    const QStringList import = FiltersOfTheDialogOpenedBy([&] { chosen = dialogs.OpenImportFile(); });
    EXPECT_FALSE(chosen.has_value());
    ASSERT_FALSE(import.isEmpty());
    EXPECT_TRUE(import.front().contains(QStringLiteral("*.bmp *.png"))) << import.front().toStdString();
    EXPECT_TRUE(import.contains(QStringLiteral("Windows bitmap (*.bmp)")));

    const QStringList exportFilters = FiltersOfTheDialogOpenedBy([&] { chosen = dialogs.SaveExportFile(""); });
    EXPECT_EQ(exportFilters, (QStringList{QStringLiteral("Windows bitmap (*.bmp)"), QStringLiteral("PNG picture (*.png)")}));
}

}  // namespace
}  // namespace quarvel::test
