#include "app/UnitMain.h"

#include "app/PenCursor.h"
#include "app/ProgramSettings.h"
#include "app/TColorSwatch.h"
#include "app/TDocumentHost.h"
#include "app/TRecentMapsMenu.h"
#include "app/TSplitterBar.h"
#include "app/TZoomedImage.h"
#include "tiles/SliceMap.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace {

// Tiles per row of the tileset picture a Tiled export writes, as the
// command-line tool's default.
constexpr int32_t TiledSheetColumns = 16;

quarvel::DisplayMode ModeOf(const QToolButton* solo, const QToolButton* none) {
    if (solo->isChecked())
        return quarvel::DisplayMode::Solo;
    if (none->isChecked())
        return quarvel::DisplayMode::None;
    return quarvel::DisplayMode::Cursor;
}

// The largest factor whose button is down; the groups keep exactly one down.
int32_t ZoomOf(const QToolButton* x2, const QToolButton* x3, const QToolButton* x4) {
    if (x4->isChecked())
        return 4;
    if (x3->isChecked())
        return 3;
    if (x2->isChecked())
        return 2;
    return 0;
}

quarvel::PointerButtons ButtonsOf(Qt::MouseButtons held) {
    return quarvel::PointerButtons{bool(held & Qt::LeftButton), bool(held & Qt::RightButton)};
}

// The first local file a drag carries, or "" when it carries none.
std::string DroppedFile(const QMimeData* data) {
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return QFile::encodeName(url.toLocalFile()).toStdString();
    return {};
}

}  // namespace

// The window as its tool windows see it.
class TFormMain::THost final : public TDocumentHost {
public:
    explicit THost(TFormMain& form) : TDocumentHost(&form), form_(form) {}

    const quarvel::Document& EditorDocument() const override { return form_.document_; }
    void RunCommand(const Command& command) override { form_.RunCommand(command); }
    void RevealTile(int32_t tile) override { form_.RevealTile(tile); }

private:
    TFormMain& form_;
};

TFormMain::TFormMain(const std::string& firstArgument, std::unique_ptr<TDialogs> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>(this)) {
    host_ = new THost(*this);
    CreateControls();
    ConnectHandlers();
    FormCreate(firstArgument);
    // The window's first size report: it refreshes once before any input,
    // whether or not the window system reports a size before the first show.
    FormResize();
    refreshedSize_ = ClientAreaMain->size();
}

TFormMain::~TFormMain() {
    // The docks outlive the client area among the children being deleted:
    // nothing they signal may reach this window any more.
    for (QDockWidget* dock : {DockMergeAssistant, DockPalette})
        dock->disconnect(this);
    hide();
    // The document releases the grid and the store with the window.
}

// ---------------------------------------------------------------------------
// Reading the controls and showing the results

// The budget and the flip count are the merge assistant's to set: they stay.
quarvel::ViewSettings TFormMain::ReadViewSettings() const {
    quarvel::ViewSettings settings = document_.Settings();
    settings.ModeA = ModeOf(SpeedButtonTileASolo, SpeedButtonTileANone);
    settings.ModeB = ModeOf(SpeedButtonTileBSolo, SpeedButtonTileBNone);
    settings.Sheet.PanelWidth = PanelTools->width();
    settings.Sheet.PanelHeight = PanelTools->height();
    settings.Sheet.BoxLeft = TilesetLeft;
    settings.Sheet.BoxTop = TilesetTop;
    settings.Sheet.ScrollBarRoom = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBoxTileset);
    settings.MapZoom = ZoomOf(SpeedButtonMap2x, SpeedButtonMap3x, SpeedButtonMap4x);
    settings.TilesetZoom = ZoomOf(SpeedButtonTileset2x, SpeedButtonTileset3x, SpeedButtonTileset4x);
    settings.ColorA = ShapeA->Color();
    settings.ColorB = ShapeB->Color();
    settings.CloseUpWidth = ImageTileA->width();
    settings.CloseUpHeight = ImageTileA->height();
    return settings;
}

// Only the views the command changed are painted again.
void TFormMain::ApplyRedraw(const quarvel::RedrawResult& result) {
    if (result.Views & quarvel::ViewSheet) {
        ApplySheetLayout(result.Sheet);
        ImageTileset->PictureChanged();
    }
    if (result.Views & quarvel::ViewTexts)
        ApplyInfo(result.Info);
    if (result.Views & quarvel::ViewMap)
        ImageMap->PictureChanged();
    if (result.Views & quarvel::ViewCloseUps)
        RepaintCloseUps();
    ShowDocumentState();
}

void TFormMain::ApplyRedraw(const std::optional<quarvel::RedrawResult>& result) {
    if (result)
        ApplyRedraw(*result);
}

void TFormMain::ShowDocumentState() {
    ShowTitle();
    // Undo can change the tile size back; the list shows the size in force.
    if (ComboBoxSize != nullptr) {
        const QSignalBlocker quiet(ComboBoxSize);
        ComboBoxSize->setCurrentIndex(ComboBoxSize->findData(document_.State().TileSize));
    }
    if (ActionUndo != nullptr)
        ShowHistoryActions();
    if (ActionKeep != nullptr)
        ShowKeepActions();
    if (keepDragFrom_ && MapGrid() != keepDragGrid_)
        CancelKeepDrag();
    if (ImageTileA != nullptr)
        ShowPenCursor();
    if (host_ != nullptr)
        emit host_->DocumentShown();
}

void TFormMain::ShowTitle() {
    QString title = QString::fromLatin1(WindowCaption);
    if (document_.HasMap()) {
        const std::string name = std::filesystem::path(document_.Path()).filename().string();
        title = QString::fromStdString(name) + (document_.HasUnexportedChanges() ? QStringLiteral("*") : QString()) +
                QStringLiteral(" - ") + title;
    }
    setWindowTitle(title);
}

void TFormMain::ShowHistoryActions() {
    ActionUndo->setEnabled(document_.CanUndo());
    ActionUndo->setText(document_.CanUndo()
                            ? QStringLiteral("&Undo %1").arg(QString::fromStdString(document_.UndoName()))
                            : QStringLiteral("&Undo"));
    ActionRedo->setEnabled(document_.CanRedo());
    ActionRedo->setText(document_.CanRedo()
                            ? QStringLiteral("&Redo %1").arg(QString::fromStdString(document_.RedoName()))
                            : QStringLiteral("&Redo"));
}

void TFormMain::ShowKeepActions() {
    const int32_t tileA = document_.State().TileA;
    const bool names = document_.HasMap() && tileA >= 0 && tileA < document_.State().TileCount;
    ActionKeep->setEnabled(names);
    ActionKeep->setChecked(names && document_.IsKept(tileA));
    ActionUnkeepAll->setEnabled(document_.HasKeptTiles());
}

void TFormMain::ShowPenCursor() {
    const quarvel::Rgb pen = document_.Pictures().ImageMap.Palette()[size_t(document_.PenColor() & 0xFF)];
    if (penShown_ && pen == shownPen_)
        return;
    const QCursor cursor = PenCursor(QColor(pen.Red, pen.Green, pen.Blue));
    ImageTileA->setCursor(cursor);
    ImageTileB->setCursor(cursor);
    shownPen_ = pen;
    penShown_ = true;
}

void TFormMain::RunCommand(const std::function<std::optional<quarvel::RedrawResult>(quarvel::Document&)>& command) {
    Guarded([&] { ApplyRedraw(command(document_)); });
    ShowDocumentState();
}

void TFormMain::ShowDock(QDockWidget* dock) {
    bool roomTaken = false;
    for (QDockWidget* other : {DockMergeAssistant, DockPalette})
        roomTaken = roomTaken || (other != dock && other->isVisible() && !other->isFloating() &&
                                  dockWidgetArea(other) == dockWidgetArea(dock));
    dock->show();
    dock->raise();
    if (dock->isFloating() || roomTaken || isMaximized() || isFullScreen())
        return;
    const QScreen* shown = screen();
    int wanted = width() + DockWidth;
    if (shown != nullptr) {
        const QRect room = shown->availableGeometry();
        const int frame = frameGeometry().width() - width();
        wanted = std::max(width(), std::min(wanted, room.width() - frame));
        resize(wanted, height());
        if (frameGeometry().right() > room.right())
            move(std::max(room.left(), room.right() + 1 - frameGeometry().width()), pos().y());
    } else {
        resize(wanted, height());
    }
    resizeDocks({dock}, {DockWidth}, Qt::Horizontal);
}

void TFormMain::KeepToolsWhole() {
    bool docked = false;
    for (QDockWidget* dock : {DockMergeAssistant, DockPalette})
        docked = docked || (dock != nullptr && dock->isVisible() && !dock->isFloating());
    ClientAreaMain->setMinimumWidth(docked ? ClientWidthBesideDocks : 0);
}

void TFormMain::RevealTile(int32_t tile) {
    const int cell = document_.State().TileSize * std::max(1, document_.Settings().MapZoom);
    const std::optional<quarvel::CellPosition> nearest = NearestCellOf(tile);
    if (!nearest)
        return;
    ScrollBoxMap->ensureVisible(nearest->Column * cell + cell / 2, nearest->Row * cell + cell / 2, cell, cell);
}

std::optional<quarvel::CellPosition> TFormMain::NearestCellOf(int32_t tile) const {
    const quarvel::EditingState& state = document_.State();
    const int cell = state.TileSize * std::max(1, document_.Settings().MapZoom);
    if (tile < 0 || cell <= 0 || state.TileMap.size() != size_t(state.MapTilesX) * size_t(state.MapTilesY))
        return std::nullopt;
    // The middle of what the view shows, in cells.
    const QPoint scrolled(ScrollBoxMap->horizontalScrollBar()->value(), ScrollBoxMap->verticalScrollBar()->value());
    const QPointF middle = QPointF(scrolled + QPoint(ScrollBoxMap->viewport()->width() / 2,
                                                     ScrollBoxMap->viewport()->height() / 2)) / cell;
    std::optional<quarvel::CellPosition> best;
    double nearest = 0;
    for (int32_t row = 0; row < state.MapTilesY; ++row)
        for (int32_t column = 0; column < state.MapTilesX; ++column) {
            if (state.TileMap[size_t(row) * size_t(state.MapTilesX) + size_t(column)] != tile)
                continue;
            const double dx = column + 0.5 - middle.x(), dy = row + 0.5 - middle.y();
            if (!best || dx * dx + dy * dy < nearest) {
                best = quarvel::CellPosition{column, row};
                nearest = dx * dx + dy * dy;
            }
        }
    return best;
}

void TFormMain::ShowDifferences() {
    const quarvel::TIndexedImage& a = document_.Pictures().ImageTileA;
    const quarvel::TIndexedImage& b = document_.Pictures().ImageTileB;
    std::vector<bool> differ;
    if (!a.IsEmpty() && a.Width() == b.Width() && a.Height() == b.Height()) {
        differ.resize(size_t(a.Width()) * size_t(a.Height()));
        size_t count = 0;
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
                count += differ[size_t(y) * size_t(a.Width()) + size_t(x)] = a.PixelRow(y)[x] != b.PixelRow(y)[x];
        // Tiles that differ nearly everywhere are no near-duplicates: frames
        // on most pixels would only clutter them.
        if (count == 0 || count > differ.size() / 4)
            differ.clear();
    }
    ImageTileA->SetOutlined(differ);
    ImageTileB->SetOutlined(differ);
}

void TFormMain::SaveLayout() const {
    QSettings settings;
    settings.setValue(QStringLiteral("Window/Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("Window/Docks"), saveState());
}

void TFormMain::RestoreLayout() {
    const QSettings settings;
    restoreGeometry(settings.value(QStringLiteral("Window/Geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("Window/Docks")).toByteArray());
}

TDocumentHost& TFormMain::Host() const { return *host_; }

void TFormMain::ApplySheetLayout(const quarvel::SheetLayout& layout) {
    // A closed tools panel leaves no room: the area shrinks to nothing.
    const QPoint topLeft = PanelTools->contentsRect().topLeft() + QPoint(TilesetLeft, TilesetTop);
    ScrollBoxTileset->setGeometry(
        QRect(topLeft, QSize(std::max(0, layout.BoxWidth), std::max(0, layout.BoxHeight))));
    ImageTileset->setFixedSize(layout.ViewWidth, layout.ViewHeight);
}

void TFormMain::ApplyInfo(const quarvel::StatusInfo& info) {
    // The room before "Zoom map:" holds the count alone: its notes go on a
    // second line below it, above the next row of controls.
    const bool notes = !info.InfoNotes.empty();
    LabelInfo->setText(QString::fromStdString(notes ? info.Info + "\n" + info.InfoNotes : info.Info));
    LabelInfo->resize(LabelInfo->sizeHint().width(), LabelHeight * (notes ? 2 : 1));
    SetLabelText(LabelInfoTileA, info.InfoTileA);
    SetLabelText(LabelInfoTileB, info.InfoTileB);
    ImageMap->setFixedSize(info.MapViewWidth, info.MapViewHeight);
}

void TFormMain::SetLabelText(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->resize(label->sizeHint().width(), LabelHeight);
}

void TFormMain::RepaintPictures() {
    ImageMap->PictureChanged();
    ImageTileset->PictureChanged();
    RepaintCloseUps();
}

void TFormMain::RepaintCloseUps() {
    ImageTileA->PictureChanged();
    ImageTileB->PictureChanged();
    ShowDifferences();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void TFormMain::FormCreate(const std::string& firstArgument) {
    // Qt paints every widget through an off-screen backing store, so the
    // window and the tools panel are double-buffered already. The document
    // starts with the editing state's defaults.
    UpdateInfo();
    if (!firstArgument.empty())
        Guarded([&] { LoadMap(firstArgument); });
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ClientAreaMain && event->type() == QEvent::Resize) {
        LayoutPanels();
        // Qt repeats the last size when the window is first shown; that one
        // has been refreshed for already.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size != refreshedSize_) {
            refreshedSize_ = size;
            Guarded([this] { FormResize(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    bool settled = false;
    Guarded([&] { settled = SettleUnexportedChanges(); });
    if (settled) {
        SaveLayout();
        event->accept();
    } else
        event->ignore();
}

// ---------------------------------------------------------------------------
// Operations

void TFormMain::RefreshAll() { ApplyRedraw(document_.Refresh()); }

void TFormMain::LoadMap(const std::string& path, quarvel::ColorReduction colors) {
    // The export proposes the named file even when reading it fails.
    exportFileName_ = path;
    ApplyRedraw(document_.Load(path, colors));
    SetLabelText(LabelColorNote, document_.ColorNote());
    RememberRecentMap(path);
    MenuOpenRecent->Rebuild();
}

void TFormMain::OpenMap(const std::string& path) {
    if (SettleUnexportedChanges())
        LoadMap(path);
}

void TFormMain::UpdateInfo() { ApplyInfo(document_.CurrentInfo()); }

void TFormMain::ExportTo(const std::string& path) {
    try {
        document_.Export(path);
    } catch (...) {
        // A failed write still leaves the map plain, as the view must show.
        ImageMap->PictureChanged();
        throw;
    }
    ImageMap->PictureChanged();
    ShowDocumentState();
}

bool TFormMain::SettleUnexportedChanges() {
    if (!document_.HasUnexportedChanges())
        return true;
    const std::string name = std::filesystem::path(document_.Path()).filename().string();
    switch (dialogs_->AskExportChanges(name)) {
    case ExportChangesAnswer::Export:
        try {
            ExportTo(document_.Path());
        } catch (const std::exception& error) {
            dialogs_->ShowError(error.what());
            return false;
        }
        return true;
    case ExportChangesAnswer::Discard:
        return true;
    case ExportChangesAnswer::Cancel:
        break;
    }
    return false;
}

TZoomedImage* TFormMain::PointerTarget(TZoomedImage* sender, Qt::MouseButtons held, QPoint& position) const {
    if (leftCaptured_ || (held & Qt::LeftButton) || sender->rect().contains(position))
        return sender;
    const QPoint global = sender->mapToGlobal(position);
    auto* target = qobject_cast<TZoomedImage*>(childAt(mapFromGlobal(global)));
    if (target == nullptr)
        return nullptr;
    position = target->mapFromGlobal(global);
    return target;
}

void TFormMain::PointerMoved(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    TZoomedImage* target = PointerTarget(sender, held, position);
    if (target == ImageMap)
        ImageMapMouseMove(target, held, position);
    else if (target == ImageTileset)
        ImageTilesetMouseMove(target, held, position);
    else if (target != nullptr && target == sender)
        ImageTileAMouseMove(target, held, position);
    // A right-button stroke that wanders onto the other close-up is neither
    // painted nor picked there: a stroke belongs to the close-up it began on.
}

void TFormMain::PointerReleased(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    if (keepGesture_) {
        // A keep gesture ends with its buttons; the drag keeps its rectangle
        // once the left button is up, wherever the pointer.
        if (keepDragFrom_ && sender == ImageMap && !(held & Qt::LeftButton))
            EndKeepDrag(position);
        keepGesture_ = keepDragFrom_.has_value();
        leftCaptured_ = false;
        return;
    }
    TZoomedImage* target = PointerTarget(sender, held, position);
    leftCaptured_ = false;
    if (target != nullptr && (target == ImageTileA || target == ImageTileB))
        ImageTileAMouseUp(target, held, position);
}

// ---------------------------------------------------------------------------
// Event handlers

void TFormMain::FormResize() { RedrawWithViewSettings(); }

void TFormMain::ShowViewSettings() { ApplyRedraw(document_.SetViewSettings(ReadViewSettings())); }

void TFormMain::RedrawWithViewSettings() {
    const std::optional<quarvel::RedrawResult> changed = document_.SetViewSettings(ReadViewSettings());
    ApplyRedraw(changed ? *changed : document_.Redraw());
}

void TFormMain::SplitterMapMoved(int panelHeight) {
    toolsHeight_ = panelHeight;
    LayoutPanels();
    FormResize();
}

void TFormMain::ComboBoxSizeChange() {
    const int32_t tileSize = ComboBoxSize->currentData().toInt();
    try {
        ApplyRedraw(document_.ChangeTileSize(tileSize));
    } catch (...) {
        // Whatever refused it, the list goes back to the size still in force.
        ShowDocumentState();
        RepaintPictures();
        throw;
    }
}

// A zoom button already down changes nothing.
void TFormMain::SpeedButtonMap2xClick() { ShowViewSettings(); }

void TFormMain::SpeedButtonTileset2xClick() { ShowViewSettings(); }

void TFormMain::SpeedButtonTileACursorClick() { RedrawWithViewSettings(); }

void TFormMain::SpeedButtonImportClick() {
    if (!SettleUnexportedChanges())
        return;
    if (const std::optional<std::string> path = dialogs_->OpenImportFile())
        LoadMap(*path, dialogs_->ImportColors());
}

void TFormMain::FileOpenRecentClick(const std::string& path) {
    // A map that is gone leaves the list; one that fails for another reason
    // (a drive not mounted now) stays for later.
    if (!std::filesystem::exists(path)) {
        ForgetRecentMap(path);
        MenuOpenRecent->Rebuild();
    }
    OpenMap(path);
}

void TFormMain::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard)
        return QMainWindow::contextMenuEvent(event);
    event->accept();
    Guarded([this] { KeepMenuKeyPress(); });
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const std::string path = DroppedFile(event->mimeData());
    if (path.empty())
        return;
    event->acceptProposedAction();
    // The drop finishes first: the program the file came from must not wait
    // while the unexported-changes question is open.
    QTimer::singleShot(0, this, [this, path] { Guarded([&] { OpenMap(path); }); });
}

void TFormMain::SpeedButtonExportClick() {
    // Without a map there is nothing to write: say so before asking for a name.
    if (!document_.HasMap())
        throw quarvel::NoMapError();
    const std::optional<std::string> path = dialogs_->SaveExportFile(exportFileName_);
    if (!path)
        return;
    exportFileName_ = *path;
    ExportTo(*path);
}

// The first time, the map's own name with the extension .tmx is proposed.
void TFormMain::FileExportTiledClick() {
    if (!document_.HasMap())
        throw quarvel::NoMapError();
    std::string proposed = tiledFileName_;
    if (proposed.empty() && !exportFileName_.empty())
        proposed = std::filesystem::path(exportFileName_).replace_extension(".tmx").string();
    const std::optional<std::string> path = dialogs_->SaveTiledMapFile(proposed);
    if (!path)
        return;
    tiledFileName_ = *path;
    quarvel::TiledExportResult result;
    try {
        result = document_.ExportTiled(*path, TiledSheetColumns, dialogs_->TiledFlips());
    } catch (...) {
        // A failed write still leaves the map plain, as the view must show.
        ImageMap->PictureChanged();
        throw;
    }
    ImageMap->PictureChanged();
    const std::string note = quarvel::TiledEdgeStripNote(result, document_.State().TileSize);
    if (!note.empty())
        dialogs_->ShowNote(note);
}

void TFormMain::SpeedButtonReplaceABClick(QToolButton* sender) {
    const auto direction = sender == SpeedButtonReplaceAB ? quarvel::ReplaceDirection::BWithA
                                                          : quarvel::ReplaceDirection::AWithB;
    ApplyRedraw(document_.Replace(direction));
}

void TFormMain::ShapeAMouseDown(TColorSwatch* sender) {
    const std::optional<quarvel::TColor> chosen = dialogs_->ChooseColor(sender->Color());
    sender->SetColor(chosen.value_or(sender->Color()));
    RedrawWithViewSettings();
}

// A press selects exactly as a move to the same place does, unless it
// begins a keep gesture.
void TFormMain::ImageMapMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    mapPressedLast_ = true;
    mapPressedCell_ = document_.CellAtMap(position.x(), position.y());
    if (!KeepGestureDown(sender, held, position))
        ImageMapMouseMove(sender, held, position);
}

void TFormMain::ImageMapMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    if (keepDragFrom_) {
        keepDragGlobal_ = ImageMap->mapToGlobal(position);
        MoveKeepDrag(position);
    } else if (!keepGesture_) {
        ApplyRedraw(document_.SelectAtMap(ButtonsOf(held), position.x(), position.y()));
    }
}

void TFormMain::ImageTilesetMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    mapPressedLast_ = false;
    if (!KeepGestureDown(sender, held, position))
        ImageTilesetMouseMove(sender, held, position);
}

void TFormMain::ImageTilesetMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    if (!keepGesture_)
        ApplyRedraw(document_.SelectAtSheet(ButtonsOf(held), position.x(), position.y()));
}

// ImageTileA and ImageTileB: a press begins a stroke on that close-up.
void TFormMain::ImageTileAMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    keepGesture_ = keepDragFrom_.has_value();
    if (sender != ImageTileA && sender != ImageTileB)
        return;
    // The close-ups' size maps the press to a pixel; it draws nothing.
    ShowViewSettings();
    const auto side = sender == ImageTileA ? quarvel::CloseUp::A : quarvel::CloseUp::B;
    if (document_.BeginStroke(side, ButtonsOf(held), position.x(), position.y()))
        RepaintCloseUps();
    ShowPenCursor();
}

// Left paints the pen into the tile, right picks the pen up from it; only the
// close-ups are redrawn until the release.
void TFormMain::ImageTileAMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    if (document_.MoveStroke(ButtonsOf(held), position.x(), position.y()))
        RepaintCloseUps();
    ShowPenCursor();  // a right button picks the pen up as it goes
}

// Once no button is held, wherever the pointer: the stroke joins the map.
void TFormMain::ImageTileAMouseUp(TZoomedImage*, Qt::MouseButtons held, QPoint) {
    ApplyRedraw(document_.ReleaseStroke(ButtonsOf(held)));
}

void TFormMain::EditUndoClick() { ApplyRedraw(document_.Undo()); }

void TFormMain::EditRedoClick() { ApplyRedraw(document_.Redo()); }

void TFormMain::FileQuitClick() { close(); }

void TFormMain::ToolsMergeAssistantClick() { ShowDock(DockMergeAssistant); }

void TFormMain::ToolsPaletteClick() { ShowDock(DockPalette); }
