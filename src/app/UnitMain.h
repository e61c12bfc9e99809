#pragma once

#include "app/TDialogs.h"
#include "editor/Document.h"
#include "tiles/EditingState.h"
#include "views/Redraw.h"

#include <QMainWindow>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QButtonGroup;
class QComboBox;
class QContextMenuEvent;
class QDockWidget;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QRubberBand;
class QScrollArea;
class QTimer;
class QToolButton;
class TColorSwatch;
class TDocumentHost;
class TMergeAssistant;
class TPaletteWindow;
class TRecentMapsMenu;
class TSplitterBar;
class TZoomedImage;

// The editor's one window: a menu bar, then the client area with the map view
// on top, the tools panel below and a splitter between them, and the tool
// windows (merge assistant, palette) as dock panels, docked to the right by
// default. It reads its settings from its controls, calls the document and
// shows what comes back. Its size, place and dock layout are remembered
// between runs.
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    // `firstArgument` is the map named on the command line ("" for none).
    // Without `dialogs` the window uses the real modal dialogs.
    explicit TFormMain(const std::string& firstArgument, std::unique_ptr<TDialogs> dialogs = nullptr);
    ~TFormMain() override;

    const quarvel::Document& EditorDocument() const { return document_; }
    const quarvel::EditingState& State() const { return document_.State(); }
    const quarvel::ViewPictures& Pictures() const { return document_.Pictures(); }
    // The file the export dialog proposes next.
    const std::string& ExportFileName() const { return exportFileName_; }
    // The area below the menu bar that holds every control.
    QWidget* ClientArea() const { return ClientAreaMain; }

    // What the tool windows are given: the document, and commands run as
    // this window's own.
    TDocumentHost& Host() const;

    // The room a dock panel docked beside the client area is given (it can
    // be dragged wider or narrower).
    static constexpr int DockWidth = 420;

protected:
    // The client area's size changes lay its panels out again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing with unexported changes asks first, and may be refused.
    void closeEvent(QCloseEvent* event) override;
    // A local file dragged over the window may be dropped: it is opened as
    // File > Import would open it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A context menu asked for from the keyboard (some platforms send the
    // Menu key this way, not as a key) is the keep menu of tile A; one asked
    // for with the pointer stays the window's own (the docks' list).
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The designed window: the client area's size, the sheet's place inside
    // the tools panel, the height of a one-line label.
    static constexpr int ClientWidth = 1298;
    static constexpr int ClientHeight = 717;
    static constexpr int LabelHeight = 16;
    static constexpr int TilesetLeft = 552;
    static constexpr int TilesetTop = 6;
    static constexpr const char* WindowCaption = "Quarvel v1.0";
    // The narrowest client area beside a docked tool window: the close-ups
    // and their controls, and four tiles of the sheet at zoom 2 with its bar.
    static constexpr int ClientWidthBesideDocks = TilesetLeft + 8 + 4 * 32 + 20;

    // Building the window (UnitMainControls.cpp).
    void CreateControls();
    void CreateToolsPanel();
    QToolButton* AddButton(const char* name, const char* caption, int left, int top, int width,
                           const char* hint = nullptr);
    QLabel* AddLabel(const char* name, const char* text, int left, int top);
    void Place(QWidget* control, int left, int top, int width, int height);
    QButtonGroup* Group(std::initializer_list<QToolButton*> buttons);
    void CreateMenus();
    void ConnectHandlers();
    void LayoutPanels();

    // Runs one handler; an error it raises goes to the error box and the
    // window carries on.
    template <typename Handler>
    void Guarded(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& error) {
            dialogs_->ShowError(error.what());
        } catch (...) {
            dialogs_->ShowError(std::string());
        }
    }
    // A slot that runs `handler` guarded.
    template <typename... Args>
    auto Handle(void (TFormMain::*handler)(Args...)) {
        return [this, handler](Args... args) { Guarded([&] { (this->*handler)(args...); }); };
    }

    // What the controls say, and showing what the core produced.
    quarvel::ViewSettings ReadViewSettings() const;
    // Hands what the controls say to the document and shows what it redrew:
    // the zoom buttons, the modes, the swatches and the window's size.
    void ShowViewSettings();
    // The same, redrawing even when the settings are those in force: for the
    // controls whose click always redraws (a mode button already down, a
    // swatch whose colour dialog was cancelled) and a resize.
    void RedrawWithViewSettings();
    void ApplyRedraw(const quarvel::RedrawResult& result);
    void ApplyRedraw(const std::optional<quarvel::RedrawResult>& result);
    // The title, the size list and the Undo and Redo items follow the document.
    void ShowDocumentState();
    // "map.bmp* - Quarvel v1.0": the map's file, marked while it has unexported changes.
    void ShowTitle();
    // Undo and Redo name their steps, or stand disabled.
    void ShowHistoryActions();
    // Keep tile A is checked when tile A is kept; both keep items are enabled
    // only where they can act.
    void ShowKeepActions();
    void ApplySheetLayout(const quarvel::SheetLayout& layout);
    void ApplyInfo(const quarvel::StatusInfo& info);
    void SetLabelText(QLabel* label, const std::string& text);
    void RepaintPictures();
    void RepaintCloseUps();
    // The pointer over the close-ups is a square of the pen colour.
    void ShowPenCursor();

    // A tool window's command, run as a handler of this window; the tool
    // windows are told afterwards, whatever happened.
    void RunCommand(const std::function<std::optional<quarvel::RedrawResult>(quarvel::Document&)>& command);
    // Shows a tool window's dock; a dock that takes room beside the client
    // area widens the window by as much where the screen allows, and
    // otherwise narrows the map view (the tools panel keeps its controls).
    void ShowDock(QDockWidget* dock);
    QDockWidget* CreateDock(const char* name, const char* title, QWidget* content);
    // While a dock is docked, the client area keeps ClientWidthBesideDocks:
    // the window grows, or the dock gives way, rather than the tools panel.
    void KeepToolsWhole();
    // Scrolls the map view to the cell of `tile` nearest to the middle of
    // what the view shows.
    void RevealTile(int32_t tile);
    // The close-ups frame the pixels where tiles A and B differ.
    void ShowDifferences();
    void SaveLayout() const;
    void RestoreLayout();

    // Start-up and shutdown.
    void FormCreate(const std::string& firstArgument);

    // Operations.
    void RefreshAll();
    // Loads the map and puts it first in File > Open Recent; `colors` as the
    // Import dialog's option says.
    void LoadMap(const std::string& path, quarvel::ColorReduction colors = quarvel::ColorReduction::Quantize);
    // LoadMap after the unexported-changes question, unless that is cancelled.
    void OpenMap(const std::string& path);
    void UpdateInfo();
    // Writes the map to `path` through the document, showing the plain map.
    void ExportTo(const std::string& path);
    // Before the map is closed, replaced or the program quits: asks "Export
    // changes to NAME?" when there are unexported changes. True when the
    // caller may go on (exported or discarded), false when cancelled or the
    // export failed (its error has been shown).
    bool SettleUnexportedChanges();

    // Qt gives the moves and the release after a press to the pressed control
    // whatever the button; only the left button captures the pointer. With
    // it up, the event goes to the picture under the pointer (or nowhere).
    TZoomedImage* PointerTarget(TZoomedImage* sender, Qt::MouseButtons held, QPoint& position) const;
    void PointerMoved(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void PointerReleased(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);

    // Event handlers.
    void FormResize();
    void ComboBoxSizeChange();
    void SpeedButtonMap2xClick();
    void SpeedButtonTileset2xClick();
    void SpeedButtonTileACursorClick();
    void SpeedButtonImportClick();
    void SpeedButtonExportClick();
    void SpeedButtonReplaceABClick(QToolButton* sender);
    void ShapeAMouseDown(TColorSwatch* sender);
    void SplitterMapMoved(int panelHeight);
    void ImageMapMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageMapMouseMove(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageTilesetMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageTilesetMouseMove(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageTileAMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageTileAMouseMove(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void ImageTileAMouseUp(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    // Menu items without a button of their own.
    void EditUndoClick();
    void EditRedoClick();
    void FileQuitClick();
    void ToolsMergeAssistantClick();
    void ToolsPaletteClick();
    void FileExportTiledClick();
    void FileOpenRecentClick(const std::string& path);
    // Kept tiles: Edit > Keep tile A (K) and Unkeep all tiles; the keep menu
    // that a Ctrl+right click opens on a tile of the sheet or the map; a
    // Shift+left drag on the map keeps every tile of a rectangle of cells.
    void EditKeepClick();
    void EditUnkeepAllClick();
    void KeepMenuTileClick();
    void ShowKeepMenu(int32_t tile, QPoint global);
    // True when the press began a keep gesture (nothing is selected then).
    bool KeepGestureDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    // The rectangle of cells from the drag's first cell to the one nearest
    // to `position`, shown on the map view or kept at the release.
    void MoveKeepDrag(QPoint position);
    void EndKeepDrag(QPoint position);
    // The keep menu by keyboard (Menu, Shift+F10): for tile A, at its place
    // on the view pressed last (the sheet until the map is), scrolled into
    // view, with its first item active.
    void KeepMenuKeyPress();
    // Escape (with Shift or not) during a Shift drag: nothing is kept and the band goes; the
    // buttons still held select nothing until they are released.
    void CancelKeepDrag();
    // While a Shift drag's pointer is past an edge of the map view, the view
    // scrolls toward it, faster the farther out, and the rectangle follows.
    void AutoScrollKeepDrag();
    // The cell holding tile A for the keep menu: the map cell pressed last
    // when it still holds it, else the one nearest the middle of the view.
    std::optional<quarvel::CellPosition> MapCellOfTileA() const;
    // The cell of `tile` nearest the middle of the map view; nothing when
    // no cell holds it.
    std::optional<quarvel::CellPosition> NearestCellOf(int32_t tile) const;
    // The map view's cell in screen pixels, and its cells across and down.
    std::array<int32_t, 3> MapGrid() const;

    class THost;

    quarvel::Document document_;
    THost* host_ = nullptr;  // a child of this window
    std::string exportFileName_;
    std::string tiledFileName_;  // the Tiled map last written, "" before the first
    bool leftCaptured_ = false;  // the last press on a picture held the left button
    std::unique_ptr<TDialogs> dialogs_;
    int toolsHeight_ = 341;
    QSize refreshedSize_;

    QMenuBar* MenuBarMain = nullptr;
    QMenu* MenuFile = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuTools = nullptr;
    TRecentMapsMenu* MenuOpenRecent = nullptr;
    QAction* ActionImport = nullptr;
    QAction* ActionExport = nullptr;
    QAction* ActionExportTiled = nullptr;
    QAction* ActionQuit = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionKeep = nullptr;
    QAction* ActionUnkeepAll = nullptr;
    QMenu* MenuKeep = nullptr;
    QAction* ActionKeepTile = nullptr;  // the keep menu's tile
    int32_t keepMenuTile_ = -1;
    QRubberBand* BandKeep = nullptr;
    std::optional<quarvel::CellPosition> keepDragFrom_;  // a Shift drag's first cell
    bool keepGesture_ = false;  // the buttons held went down for a keep gesture
    QAction* ActionKeepMenu = nullptr;        // window keys, in no menu
    QAction* ActionCancelKeepDrag = nullptr;  // Escape, only during a Shift drag
    QTimer* TimerKeepScroll = nullptr;
    QPoint keepDragGlobal_;  // a Shift drag's pointer, in screen pixels
    // The map's cell on screen and its cells across and down when the drag
    // began: a drag whose grid changes under it (Ctrl+Shift+Z, which Shift
    // makes a redo) is cancelled rather than kept in the wrong cells.
    std::array<int32_t, 3> keepDragGrid_{};
    bool mapPressedLast_ = false;  // the keep menu's keys open it on the map
    std::optional<quarvel::CellPosition> mapPressedCell_;
    QAction* ActionMergeAssistant = nullptr;
    QAction* ActionPalette = nullptr;
    TMergeAssistant* FormMergeAssistant = nullptr;
    TPaletteWindow* FormPalette = nullptr;
    QDockWidget* DockMergeAssistant = nullptr;
    QDockWidget* DockPalette = nullptr;
    quarvel::Rgb shownPen_{};
    bool penShown_ = false;
    QWidget* ClientAreaMain = nullptr;
    QWidget* PanelMapView = nullptr;
    QScrollArea* ScrollBoxMap = nullptr;
    TZoomedImage* ImageMap = nullptr;
    TSplitterBar* SplitterMap = nullptr;
    QFrame* PanelTools = nullptr;
    QToolButton* SpeedButtonImport = nullptr;
    QToolButton* SpeedButtonExport = nullptr;
    QComboBox* ComboBoxSize = nullptr;
    QLabel* LabelInfo = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* SpeedButtonMap2x = nullptr;
    QToolButton* SpeedButtonMap3x = nullptr;
    QToolButton* SpeedButtonMap4x = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButtonTileset2x = nullptr;
    QToolButton* SpeedButtonTileset3x = nullptr;
    QToolButton* SpeedButtonTileset4x = nullptr;
    TColorSwatch* ShapeA = nullptr;
    QToolButton* SpeedButtonTileACursor = nullptr;
    QToolButton* SpeedButtonTileASolo = nullptr;
    QToolButton* SpeedButtonTileANone = nullptr;
    QLabel* LabelInfoTileA = nullptr;
    QToolButton* SpeedButtonReplaceBA = nullptr;
    QToolButton* SpeedButtonReplaceAB = nullptr;
    QToolButton* SpeedButtonTileBCursor = nullptr;
    QToolButton* SpeedButtonTileBSolo = nullptr;
    QToolButton* SpeedButtonTileBNone = nullptr;
    QLabel* LabelInfoTileB = nullptr;
    // What the last import did to the picture's colours, when it reduced them.
    QLabel* LabelColorNote = nullptr;
    TColorSwatch* ShapeB = nullptr;
    TZoomedImage* ImageTileA = nullptr;
    TZoomedImage* ImageTileB = nullptr;
    QScrollArea* ScrollBoxTileset = nullptr;
    TZoomedImage* ImageTileset = nullptr;
};
