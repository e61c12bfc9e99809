/*
 * Checks how a picture with more colours than the palette can take is imported, once through the
 * application window with a scripted dialog answer and once through the real Qt file dialog.
 * TrueColorPng makes the pictures as PNG bytes, which must be on disk before their path is used.
 * In the window test the imports build on one another: a later one replaces the picture and the
 * colour note that the earlier one left.
 */
#include "GuiTestSupport.h"

#include "app/TDialogs.h"
#include "imaging/ConversionPalette.h"
#include "support/PngBuilder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// A 32 x 16 RGB picture of `colors` distinct colours (at most 512).
std::vector<uint8_t> TrueColorPng(int colors) {
    test::PngPicture picture;
    picture.Width = 32;
    picture.Height = 16;
    picture.ColorType = 2;
    for (int i = 0; i < 32 * 16; ++i) {
        // The colours start again after `colors` pixels, so it must not be 0. With 300, pixel 299
        // gives (96, 160, 128) and pixel 300 is black again, like pixel 0.
        const int n = i % colors;
        picture.Samples.push_back(uint16_t(n % 8 * 32));
        picture.Samples.push_back(uint16_t(n / 8 % 8 * 32));
        picture.Samples.push_back(uint16_t(n / 64 * 32));
    }
    return test::BuildPng(picture);
}

TEST(TrueColorImport, TheWindowSaysWhenAndHowFarAnImportReducedTheColours) {
    TWindowFixture window;
    window.Show();
    const std::string many = window.PathOf("many.png");
    const std::string few = window.PathOf("few.png");
    WriteFileBytes(many, TrueColorPng(300));
    WriteFileBytes(few, TrueColorPng(40));

    window.Import(many);
    ASSERT_TRUE(window.Dialogs->Errors.empty()) << window.Dialogs->Errors.front();
    const uint32_t shown = window.Pictures().ImageMap.CountUsedIndices();
    EXPECT_LE(shown, 252u);
    EXPECT_EQ(window.Text("LabelColorNote").toStdString(), "Reduced 300 colours to " + std::to_string(shown));
    // A first entry unlike the fixed palette's shows that this import did not fall back on the
    // fixed colours.
    EXPECT_NE(window.Pictures().ImageMap.Palette()[0], ConversionPalette()[0]);

    // 40 colours need no reduction, so the note must become empty and not keep the text of the
    // import before.
    window.Import(few);
    EXPECT_EQ(window.Text("LabelColorNote"), QString());

    // The Import dialog's option takes the fixed palette instead.
    window.Dialogs->ImportColorsAnswer = ColorReduction::Fixed;
    window.Import(many);
    const PaletteColors& palette = window.Pictures().ImageMap.Palette();
    EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + 252, ConversionPalette().begin()));
    EXPECT_TRUE(window.Text("LabelColorNote").startsWith(QStringLiteral("Reduced 300 colours to ")));
}

TEST(TrueColorImport, TheImportDialogOffersTheFixedPaletteAndRemembersTheChoice) {
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/many.png").toStdString();
    WriteFileBytes(path, TrueColorPng(300));
    QWidget parent;
    TQtDialogs dialogs(&parent);
    EXPECT_EQ(dialogs.ImportColors(), ColorReduction::Quantize);

    for (bool check : {true, false}) {
        bool offered = false;
        bool shownChecked = !check;
        // Queued before OpenImportFile, because that call blocks until the dialog closes: the
        // timer fires inside the dialog's event loop and answers it from there.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxFixedPalette"));
                    offered = box != nullptr;
                    if (box) {
                        shownChecked = box->isChecked();
                        box->setChecked(check);
                    }
                    dialog->selectFile(QString::fromStdString(path));
                    // The cast is needed because accept is protected in QFileDialog and public in
                    // QDialog; the call is virtual, so the override still runs.
                    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the name
                }
        });
        const std::optional<std::string> chosen = dialogs.OpenImportFile();
        EXPECT_TRUE(offered);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(dialogs.ImportColors(), check ? ColorReduction::Fixed : ColorReduction::Quantize);
        // The second time the dialog opens with the choice of the first.
        if (!check) {
            EXPECT_TRUE(shownChecked);
        }
    }
}

}  // namespace
}  // namespace quarvel::test
