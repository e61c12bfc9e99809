#include "app/TDialogs.h"

#include <QColor>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

const char* const BitmapFilter = "Windows bitmap (*.bmp)";

std::optional<std::string> RunFileDialog(QFileDialog& dialog) {
    dialog.setNameFilter(QString::fromLatin1(BitmapFilter));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace

std::optional<std::string> TQtDialogs::OpenImportFile() {
    QFileDialog dialog(parent_, QString(), QStringLiteral("."));
    dialog.setObjectName(QStringLiteral("OpenDialogImport"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return RunFileDialog(dialog);
}

std::optional<std::string> TQtDialogs::SaveExportFile(const std::string& proposedPath) {
    QFileDialog dialog(parent_, QString(), QStringLiteral("."));
    dialog.setObjectName(QStringLiteral("SaveDialogExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Overwriting asks first: QFileDialog confirms unless told otherwise.
    // A proposed path opens the dialog in that file's folder.
    if (!proposedPath.empty())
        dialog.selectFile(QFileInfo(QFile::decodeName(proposedPath.c_str())).absoluteFilePath());
    return RunFileDialog(dialog);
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

void ShowErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(message), QMessageBox::Ok, parent);
    box.exec();
}
