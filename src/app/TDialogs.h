#pragma once

#include "imaging/TIndexedImage.h"
#include "views/CursorPalette.h"

#include <optional>
#include <string>

class QWidget;

// The answers to "Export changes to NAME?".
enum class ExportChangesAnswer { Export, Discard, Cancel };

// The window's modal dialogs. The window only ever talks to them through this
// interface, so tests can answer them without running a modal loop.
class TDialogs {
public:
    virtual ~TDialogs() = default;

    // The file to import, or nothing when the user cancels.
    virtual std::optional<std::string> OpenImportFile() = 0;
    // How the file chosen by the last OpenImportFile is to reduce a
    // true-colour picture of many colours, as its dialog's option said.
    virtual quarvel::ColorReduction ImportColors() const { return quarvel::ColorReduction::Quantize; }
    // The file to export to, proposing `proposedPath`; nothing when cancelled.
    virtual std::optional<std::string> SaveExportFile(const std::string& proposedPath) = 0;
    // The Tiled map (.tmx or .tmj) to write, proposing `proposedPath`;
    // nothing when cancelled.
    virtual std::optional<std::string> SaveTiledMapFile(const std::string& proposedPath) = 0;
    // Whether the Tiled map chosen by the last SaveTiledMapFile is to count
    // tiles that differ only by a flip once, as its dialog's option said.
    virtual bool TiledFlips() const { return false; }
    // The colour the user confirmed, or nothing when cancelled.
    virtual std::optional<quarvel::TColor> ChooseColor(quarvel::TColor current) = 0;
    // A modal box with the error's message and an OK button.
    virtual void ShowError(const std::string& message) = 0;
    // A modal box with something the user should know after a command that
    // worked, and an OK button.
    virtual void ShowNote(const std::string& message) = 0;
    // Asks "Export changes to NAME?" with Export, Discard and Cancel; closing
    // the box counts as Cancel.
    virtual ExportChangesAnswer AskExportChanges(const std::string& name) = 0;
};

// The real dialogs: file dialogs filtered to Windows bitmaps and PNGs (Tiled
// maps for that export), starting in the current folder, the colour picker,
// a critical message box for errors and an information box for notes.
class TQtDialogs : public TDialogs {
public:
    explicit TQtDialogs(QWidget* parent) : parent_(parent) {}

    std::optional<std::string> OpenImportFile() override;
    quarvel::ColorReduction ImportColors() const override { return importColors_; }
    bool TiledFlips() const override { return tiledFlips_; }
    std::optional<std::string> SaveExportFile(const std::string& proposedPath) override;
    std::optional<std::string> SaveTiledMapFile(const std::string& proposedPath) override;
    std::optional<quarvel::TColor> ChooseColor(quarvel::TColor current) override;
    void ShowError(const std::string& message) override;
    void ShowNote(const std::string& message) override;
    ExportChangesAnswer AskExportChanges(const std::string& name) override;

private:
    QWidget* parent_;
    // The option stays as the user last left it.
    quarvel::ColorReduction importColors_ = quarvel::ColorReduction::Quantize;
    bool tiledFlips_ = false;
};

// Shows `message` in the application's error box; usable without a window.
void ShowErrorBox(QWidget* parent, const std::string& message);
