#pragma once

#include "app/TDialogs.h"
#include "tiles/TEditingState.h"
#include "views/RefreshPipeline.h"

#include <QWidget>

#include <memory>
#include <string>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class TColorSwatch;
class TSplitterBar;
class TZoomedImage;

// The editor's one window: the map view on top, the tools panel below, a
// splitter between them. It reads its settings from its controls, hands the
// editing state and the pictures to the core and shows what comes back.
class TFormMain : public QWidget {
    Q_OBJECT

public:
    // `firstArgument` is the map named on the command line ("" for none).
    // Without `dialogs` the window uses the real modal dialogs.
    explicit TFormMain(const std::string& firstArgument, std::unique_ptr<TDialogs> dialogs = nullptr);
    ~TFormMain() override;

    const quarvel::TEditingState& State() const { return state_; }
    const quarvel::TPictures& Pictures() const { return pictures_; }
    // The file the export dialog proposes next.
    const std::string& ExportFileName() const { return exportFileName_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Building the window.
    void CreateControls();
    void CreateToolsPanel();
    QToolButton* AddButton(const char* name, const char* caption, int left, int top, int width,
                           const char* hint = nullptr);
    QLabel* AddLabel(const char* name, const char* text, int left, int top);
    void Place(QWidget* control, int left, int top, int width, int height);
    QButtonGroup* Group(std::initializer_list<QToolButton*> buttons);
    void ConnectHandlers();
    void LayoutPanels();

    // Runs one handler; an error it raises goes to the error box and the
    // window carries on.
    template <typename Handler>
    void Guarded(Handler&& handler);
    template <typename... Args>
    auto Handle(void (TFormMain::*handler)(Args...));

    // What the controls say, and showing what the core produced.
    quarvel::TViewSettings ReadViewSettings() const;
    void ApplyRedraw(const quarvel::TRedrawResult& result);
    void ApplySheetLayout(const quarvel::TSheetLayout& layout);
    void ApplyInfo(const quarvel::TStatusInfo& info);
    void SetLabelText(QLabel* label, const std::string& text);
    void RepaintPictures();
    void RepaintCloseUps();

    // Start-up and shutdown.
    void FormCreate(const std::string& firstArgument);
    void FormDestroy();

    // Operations.
    void RefreshAll();
    void SelectTile(quarvel::Selection which, int32_t tile);
    void LoadMap(const std::string& path);
    void UpdateInfo();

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

    quarvel::TEditingState state_;
    quarvel::TPictures pictures_;
    std::string exportFileName_;
    std::unique_ptr<TDialogs> dialogs_;
    int toolsHeight_ = 341;
    QSize refreshedSize_;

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
    TColorSwatch* ShapeB = nullptr;
    TZoomedImage* ImageTileA = nullptr;
    TZoomedImage* ImageTileB = nullptr;
    QScrollArea* ScrollBoxTileset = nullptr;
    TZoomedImage* ImageTileset = nullptr;
};
