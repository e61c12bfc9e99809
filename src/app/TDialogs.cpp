/*
 * Asks the window's modal questions with Qt's stock dialogs and turns the outcomes into plain
 * values, an empty optional standing for a cancelled file or colour dialog. The file dialogs all
 * end in RunFileDialog, which sets the filters, runs the dialog and encodes the chosen path; the
 * save dialogs reach it through RunSaveDialog. Check boxes added to a file dialog start from the
 * values TQtDialogs keeps between calls.
 */
#include "app/TDialogs.h"

#include "app/TQuarvelApplication.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

// Maps come and go as bitmaps or PNGs; the chosen file's extension decides
// which (see PictureFile.h), a bitmap when the name has none.
const char* const ImportFilters = "Windows bitmap or PNG (*.bmp *.png);;Windows bitmap (*.bmp);;PNG picture (*.png)";
// The order matters: the first filter gives the suffix in force until the user picks another, here
// "bmp".
const char* const ExportFilters = "Windows bitmap (*.bmp);;PNG picture (*.png)";

const char* const TiledFilters = "Tiled map (*.tmx);;Tiled JSON map (*.tmj)";

// The extension of a filter's first pattern: "bmp" for "Windows bitmap (*.bmp)".
QString FirstSuffix(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return QString();
    // Starts just past the "*." and stops at the first character that is neither letter nor digit,
    // so "(*.bmp *.png)" yields only "bmp".
    qsizetype end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

// The shared last step of opening and saving. The caller must have set the accept mode and added
// its options before, since the dialog runs in here.
std::optional<std::string> RunFileDialog(QFileDialog& dialog, const char* filters) {
    const QStringList list = QString::fromLatin1(filters).split(QStringLiteral(";;"));
    dialog.setNameFilters(list);
    // filterSelected comes only when the user picks a filter, so the first one's suffix has to be
    // set by hand.
    dialog.setDefaultSuffix(FirstSuffix(list.front()));
    // A name typed without an extension gets the one of the filter shown.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FirstSuffix(filter)); });
    // AnyFile also accepts a name that does not exist yet, which saving to a new file needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Back to the file system's own encoding, the reverse of the decodeName that RunSaveDialog
    // applies to a proposed path.
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

// Adds a check box below the file dialog's own controls; the platform's own
// dialog has no room for one, so Qt's is used then.
QCheckBox* AddDialogOption(QFileDialog& dialog, const char* name, const QString& text, bool checked) {
    // This has to come before the layout is asked for: Qt builds the controls and their grid only
    // for its own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* box = new QCheckBox(text, &dialog);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    // Row rowCount() is one past the last, so a grid of 4 rows gains a fifth, which the box spans
    // from side to side. With any other layout the box is still returned, but not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

std::optional<std::string> RunSaveDialog(QWidget* parent, const char* name, const std::string& proposedPath,
                                         const char* filters, const std::function<void(QFileDialog&)>& extend = {}) {
    QFileDialog dialog(parent, QString(), QStringLiteral("."));
    // Runs before the other settings because Qt wants the choice of a non-native dialog made
    // before further properties are set.
    if (extend)
        extend(dialog);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Overwriting asks first: QFileDialog confirms unless told otherwise.
    // A proposed path opens the dialog in that file's folder.
    if (!proposedPath.empty())
        dialog.selectFile(QFileInfo(QFile::decodeName(proposedPath.c_str())).absoluteFilePath());
    return RunFileDialog(dialog, filters);
}

}  // namespace

std::optional<std::string> TQtDialogs::OpenImportFile() {
    QFileDialog dialog(parent_, QString(), QStringLiteral("."));
    dialog.setObjectName(QStringLiteral("OpenDialogImport"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QCheckBox* fixedPalette = AddDialogOption(
        dialog, "CheckBoxFixedPalette",
        QStringLiteral("Use the fixed palette for pictures of more than 252 colours (no palette made for the picture)"),
        importColors_ == quarvel::ColorReduction::Fixed);
    std::optional<std::string> path = RunFileDialog(dialog, ImportFilters);
    // Taken over only when a file was chosen, so cancelling leaves the earlier choice in force.
    // The box can still be read here because the dialog that owns it lives until this method
    // returns.
    if (path)
        importColors_ = fixedPalette->isChecked() ? quarvel::ColorReduction::Fixed : quarvel::ColorReduction::Quantize;
    return path;
}

std::optional<std::string> TQtDialogs::SaveExportFile(const std::string& proposedPath) {
    return RunSaveDialog(parent_, "SaveDialogExport", proposedPath, ExportFilters);
}

std::optional<std::string> TQtDialogs::SaveTiledMapFile(const std::string& proposedPath) {
    QCheckBox* flips = nullptr;
    std::optional<std::string> path =
        RunSaveDialog(parent_, "SaveDialogExportTiled", proposedPath, TiledFilters, [this, &flips](QFileDialog& dialog) {
            flips = AddDialogOption(dialog, "CheckBoxTiledFlips",
                                    QStringLiteral("Tiles that differ only by a flip count once"), tiledFlips_);
        });
    if (path && flips)
        tiledFlips_ = flips->isChecked();
    return path;
}

std::optional<quarvel::TColor> TQtDialogs::ChooseColor(quarvel::TColor current) {
    const quarvel::Rgb rgb = quarvel::ColorToRgb(current);
    const QColor chosen = QColorDialog::getColor(QColor(rgb.Red, rgb.Green, rgb.Blue), parent_);
    // getColor reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    // The components of a QColor read this way lie within 0 to 255, so the casts lose nothing.
    return quarvel::RgbToColor(
        quarvel::Rgb{uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())});
}

void TQtDialogs::ShowError(const std::string& message) { ShowErrorBox(parent_, message); }

void TQtDialogs::ShowNote(const std::string& message) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(ProgramName),
                    QString::fromStdString(message), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("MessageBoxNote"));
    box.exec();
}

ExportChangesAnswer TQtDialogs::AskExportChanges(const std::string& name) {
    // Made with NoButton because the three buttons are added by hand, each with its own label and
    // role.
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ProgramName),
                    QStringLiteral("Export changes to %1?").arg(QString::fromStdString(name)), QMessageBox::NoButton,
                    parent_);
    box.setObjectName(QStringLiteral("MessageBoxExportChanges"));
    QPushButton* exportButton = box.addButton(QStringLiteral("Export"), QMessageBox::AcceptRole);
    QPushButton* discardButton = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(exportButton);
    // Escape or closing the box then counts as a click on Cancel.
    box.setEscapeButton(cancelButton);
    box.exec();
    // The buttons are told apart by pointer, and whatever is neither Export nor Discard ends as
    // Cancel, so changes are given up only on an explicit click.
    if (box.clickedButton() == exportButton)
        return ExportChangesAnswer::Export;
    if (box.clickedButton() == discardButton)
        return ExportChangesAnswer::Discard;
    return ExportChangesAnswer::Cancel;
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ProgramName),
                    QString::fromStdString(message), QMessageBox::Ok, parent);
    box.exec();
}
