#include "app/TDialogs.h"

#include "app/TQuarvelApplication.h"

#include <QColor>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Maps come and go as bitmaps or PNGs; the chosen file's extension decides
// which (see PictureFile.h), a bitmap when the name has none.
const char* const ImportFilters = "Windows bitmap or PNG (*.bmp *.png);;Windows bitmap (*.bmp);;PNG picture (*.png)";
const char* const ExportFilters = "Windows bitmap (*.bmp);;PNG picture (*.png)";

const char* const TiledFilters = "Tiled map (*.tmx);;Tiled JSON map (*.tmj)";

// The extension of a filter's first pattern: "bmp" for "Windows bitmap (*.bmp)".
QString FirstSuffix(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return QString();
    qsizetype end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

std::optional<std::string> RunFileDialog(QFileDialog& dialog, const char* filters) {
    const QStringList list = QString::fromLatin1(filters).split(QStringLiteral(";;"));
    dialog.setNameFilters(list);
    dialog.setDefaultSuffix(FirstSuffix(list.front()));
    // A name typed without an extension gets the one of the filter shown.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FirstSuffix(filter)); });
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

std::optional<std::string> RunSaveDialog(QWidget* parent, const char* name, const std::string& proposedPath,
                                         const char* filters) {
    QFileDialog dialog(parent, QString(), QStringLiteral("."));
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
    return RunFileDialog(dialog, ImportFilters);
}

std::optional<std::string> TQtDialogs::SaveExportFile(const std::string& proposedPath) {
    return RunSaveDialog(parent_, "SaveDialogExport", proposedPath, ExportFilters);
}

std::optional<std::string> TQtDialogs::SaveTiledMapFile(const std::string& proposedPath) {
    return RunSaveDialog(parent_, "SaveDialogExportTiled", proposedPath, TiledFilters);
}

std::optional<quarvel::TColor> TQtDialogs::ChooseColor(quarvel::TColor current) {
    const quarvel::TRgb rgb = quarvel::ColorToRgb(current);
    const QColor chosen = QColorDialog::getColor(QColor(rgb.Red, rgb.Green, rgb.Blue), parent_);
    if (!chosen.isValid())
        return std::nullopt;
    return quarvel::RgbToColor(
        quarvel::TRgb{uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())});
}

void TQtDialogs::ShowError(const std::string& message) { ShowErrorBox(parent_, message); }

void TQtDialogs::ShowNote(const std::string& message) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(ProgramName),
                    QString::fromStdString(message), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("MessageBoxNote"));
    box.exec();
}

ExportChangesAnswer TQtDialogs::AskExportChanges(const std::string& name) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ProgramName),
                    QStringLiteral("Export changes to %1?").arg(QString::fromStdString(name)), QMessageBox::NoButton,
                    parent_);
    box.setObjectName(QStringLiteral("MessageBoxExportChanges"));
    QPushButton* exportButton = box.addButton(QStringLiteral("Export"), QMessageBox::AcceptRole);
    QPushButton* discardButton = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(exportButton);
    box.setEscapeButton(cancelButton);
    box.exec();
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
