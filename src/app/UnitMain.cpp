#include "app/UnitMain.h"

#include "app/PenCursor.h"
#include "app/ProgramSettings.h"
#include "app/TColorSwatch.h"
#include "app/TDocumentHost.h"
#include "app/TMergeAssistant.h"
#include "app/TPaletteWindow.h"
#include "app/TRecentMapsMenu.h"
#include "app/TSplitterBar.h"
#include "app/TZoomedImage.h"
#include "tiles/SliceMap.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace {

constexpr int ClientWidth = 1298;
constexpr int ClientHeight = 717;
constexpr int LabelHeight = 16;
constexpr int TilesetLeft = 552;
constexpr int TilesetTop = 6;
// Tiles per row of the tileset picture a Tiled export writes, as the
// command-line tool's default.
constexpr int32_t TiledSheetColumns = 16;
const char* const WindowCaption = "Quarvel v1.0";

const char* const CursorHint = "Show cursor on selected tile";
const char* const SoloHint = "Hide all but selected tiles";
const char* const NoneHint = "Don't show cursor on selected tile";

// The panel was laid out for Tahoma's narrow letters: "Zoom map:" has to end
// before the first zoom button, 70 pixels to its right.
constexpr int ZoomLabelRoom = 68;

QFont WindowFont() {
    // Tahoma where the machine has it, else the nearest sans-serif face of
    // similar width. A wider face is condensed until the zoom label fits.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Zoom map:"));
    if (width > ZoomLabelRoom)
        font.setStretch(ZoomLabelRoom * 100 / width);
    return font;
}

// Condenses the list's font when its longest item would be clipped, as it is
// with the wider faces that stand in for Tahoma.
void FitComboText(QComboBox* combo, const QString& longest) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
    QFont font = combo->font();
    const int width = QFontMetrics(font).horizontalAdvance(longest);
    if (width > room && room > 0) {
        const int stretch = font.stretch() > 0 ? font.stretch() : 100;
        font.setStretch(std::max(50, stretch * room / width));
        combo->setFont(font);
    }
}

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
    hide();
    FormDestroy();
}

// ---------------------------------------------------------------------------
// Building the window

void TFormMain::CreateControls() {
    setObjectName(QStringLiteral("FormMain"));
    // A map file dropped on the window is imported.
    setAcceptDrops(true);
    setWindowTitle(QString::fromLatin1(WindowCaption));
    setFont(WindowFont());
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    MenuBarMain = new QMenuBar(this);
    MenuBarMain->setObjectName(QStringLiteral("MenuBarMain"));
    setMenuBar(MenuBarMain);
    ClientAreaMain = new QWidget(this);
    ClientAreaMain->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientAreaMain);
    ClientAreaMain->installEventFilter(this);

    PanelMapView = new QWidget(ClientAreaMain);
    PanelMapView->setObjectName(QStringLiteral("PanelMapView"));
    ScrollBoxMap = new QScrollArea(PanelMapView);
    ScrollBoxMap->setObjectName(QStringLiteral("ScrollBoxMap"));
    ScrollBoxMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxMap->setFocusPolicy(Qt::NoFocus);
    auto* mapLayout = new QVBoxLayout(PanelMapView);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(ScrollBoxMap);
    ImageMap = new TZoomedImage(&document_.Pictures().ImageMap);
    ImageMap->setObjectName(QStringLiteral("ImageMap"));
    // The map picture stays plain; the overlays are laid over the part seen.
    ImageMap->SetRowSource([this](int32_t y, int32_t x0, int32_t x1, uint8_t* target) {
        quarvel::ComposeMapRow(document_.State(), document_.Pictures().ImageMap, document_.Pictures().Drawn.MapMarks,
                               y, x0, x1, target);
    });
    ScrollBoxMap->setWidget(ImageMap);
    ImageMap->setAutoFillBackground(false);

    SplitterMap = new TSplitterBar(ClientAreaMain);
    SplitterMap->setObjectName(QStringLiteral("SplitterMap"));

    CreateToolsPanel();
    CreateMenus();
    FormMergeAssistant = new TMergeAssistant(*host_);
    DockMergeAssistant = CreateDock("DockMergeAssistant", "Merge assistant", FormMergeAssistant);
    FormPalette = new TPaletteWindow(*host_);
    DockPalette = CreateDock("DockPalette", "Palette", FormPalette);
    // One column of docks: each gets the window's height, the palette behind
    // the assistant until asked for.
    tabifyDockWidget(DockMergeAssistant, DockPalette);
    // The client area keeps its designed size; the menu bar comes on top.
    const int menuHeight = MenuBarMain->sizeHint().height();
    resize(ClientWidth, ClientHeight + menuHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, (ClientHeight + menuHeight) / 2));
    RestoreLayout();
    // A hidden window is laid out only when shown; the controls need their
    // sizes before that.
    layout()->activate();
    LayoutPanels();
}

QDockWidget* TFormMain::CreateDock(const char* name, const char* title, QWidget* content) {
    auto* dock = new QDockWidget(QString::fromLatin1(title), this);
    dock->setObjectName(QString::fromLatin1(name));
    dock->setWidget(content);
    // The Edit keys work in a floating dock too, as in the window.
    dock->addActions({ActionUndo, ActionRedo});
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    return dock;
}

void TFormMain::CreateMenus() {
    MenuFile = MenuBarMain->addMenu(QStringLiteral("&File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    ActionImport = MenuFile->addAction(QStringLiteral("&Import..."));
    ActionImport->setObjectName(QStringLiteral("ActionImport"));
    MenuOpenRecent = new TRecentMapsMenu(MenuFile);
    MenuFile->addMenu(MenuOpenRecent);
    ActionExport = MenuFile->addAction(QStringLiteral("&Export..."));
    ActionExport->setObjectName(QStringLiteral("ActionExport"));
    ActionExportTiled = MenuFile->addAction(QStringLiteral("Export &Tiled map..."));
    ActionExportTiled->setObjectName(QStringLiteral("ActionExportTiled"));
    MenuFile->addSeparator();
    ActionQuit = MenuFile->addAction(QStringLiteral("&Quit"));
    ActionQuit->setObjectName(QStringLiteral("ActionQuit"));

    MenuEdit = MenuBarMain->addMenu(QStringLiteral("&Edit"));
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    ActionUndo = MenuEdit->addAction(QStringLiteral("&Undo"));
    ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    ActionRedo = MenuEdit->addAction(QStringLiteral("&Redo"));
    ActionRedo->setObjectName(QStringLiteral("ActionRedo"));

    MenuTools = MenuBarMain->addMenu(QStringLiteral("&Tools"));
    MenuTools->setObjectName(QStringLiteral("MenuTools"));
    ActionMergeAssistant = MenuTools->addAction(QStringLiteral("&Merge assistant..."));
    ActionMergeAssistant->setObjectName(QStringLiteral("ActionMergeAssistant"));
    ActionPalette = MenuTools->addAction(QStringLiteral("&Palette..."));
    ActionPalette->setObjectName(QStringLiteral("ActionPalette"));

    // The same keys on every platform: Qt's standard Redo differs between
    // them, so both usual redo keys are bound explicitly.
    ActionImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ActionQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ActionUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ActionRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {ActionImport, ActionExport, ActionQuit, ActionUndo, ActionRedo})
        action->setShortcutContext(Qt::WindowShortcut);
    ShowDocumentState();
}

void TFormMain::CreateToolsPanel() {
    PanelTools = new QFrame(ClientAreaMain);
    PanelTools->setObjectName(QStringLiteral("PanelTools"));
    PanelTools->setFrameStyle(QFrame::Box | QFrame::Plain);
    PanelTools->setLineWidth(1);
    PanelTools->setForegroundRole(QPalette::Mid);

    SpeedButtonImport = AddButton("SpeedButtonImport", "Import", 8, 6, 57, "Import map from BMP file");
    SpeedButtonExport = AddButton("SpeedButtonExport", "Export", 70, 6, 55, "Export map to BMP file");
    ComboBoxSize = new QComboBox(PanelTools);
    ComboBoxSize->setObjectName(QStringLiteral("ComboBoxSize"));
    ComboBoxSize->addItems({QStringLiteral("8x8"), QStringLiteral("16x16")});
    ComboBoxSize->setCurrentIndex(1);
    ComboBoxSize->setToolTip(QStringLiteral("Select tile size"));
    ComboBoxSize->setFocusPolicy(Qt::ClickFocus);
    Place(ComboBoxSize, 132, 5, 60, 24);
    FitComboText(ComboBoxSize, QStringLiteral("16x16"));
    LabelInfo = AddLabel("LabelInfo", "", 201, 8);

    Label1 = AddLabel("Label1", "Zoom map:", 280, 8);
    SpeedButtonMap2x = AddButton("SpeedButtonMap2x", "2x", 350, 6, 23);
    SpeedButtonMap3x = AddButton("SpeedButtonMap3x", "3x", 374, 6, 23);
    SpeedButtonMap4x = AddButton("SpeedButtonMap4x", "4x", 398, 6, 23);
    Label2 = AddLabel("Label2", "Tiles:", 429, 8);
    SpeedButtonTileset2x = AddButton("SpeedButtonTileset2x", "2x", 465, 6, 23);
    SpeedButtonTileset3x = AddButton("SpeedButtonTileset3x", "3x", 489, 6, 23);
    SpeedButtonTileset4x = AddButton("SpeedButtonTileset4x", "4x", 513, 6, 23);

    ShapeA = new TColorSwatch(quarvel::clLime, PanelTools);
    ShapeA->setObjectName(QStringLiteral("ShapeA"));
    ShapeA->setToolTip(QStringLiteral("Color of the LMB tile cursor (click to change)"));
    Place(ShapeA, 8, 51, 14, 14);
    SpeedButtonTileACursor = AddButton("SpeedButtonTileACursor", "C", 28, 46, 23, CursorHint);
    SpeedButtonTileASolo = AddButton("SpeedButtonTileASolo", "S", 52, 46, 23, SoloHint);
    SpeedButtonTileANone = AddButton("SpeedButtonTileANone", "N", 76, 46, 23, NoneHint);
    LabelInfoTileA = AddLabel("LabelInfoTileA", "", 119, 49);
    SpeedButtonReplaceBA = AddButton("SpeedButtonReplaceBA", "<", 242, 46, 22,
                                     "Replace tile on the left with tile on the right");
    SpeedButtonReplaceBA->setFont(WindowFont());
    SpeedButtonReplaceAB = AddButton("SpeedButtonReplaceAB", ">", 280, 46, 22,
                                     "Replace tile on the right with tile on the left");
    SpeedButtonTileBCursor = AddButton("SpeedButtonTileBCursor", "C", 312, 46, 23, CursorHint);
    SpeedButtonTileBSolo = AddButton("SpeedButtonTileBSolo", "S", 336, 46, 23, SoloHint);
    SpeedButtonTileBNone = AddButton("SpeedButtonTileBNone", "N", 360, 46, 23, NoneHint);
    LabelInfoTileB = AddLabel("LabelInfoTileB", "", 392, 49);
    ShapeB = new TColorSwatch(quarvel::clYellow, PanelTools);
    ShapeB->setObjectName(QStringLiteral("ShapeB"));
    ShapeB->setToolTip(QStringLiteral("Color of the RMB tile cursor (click to change)"));
    Place(ShapeB, 522, 51, 14, 14);

    ImageTileA = new TZoomedImage(&document_.Pictures().ImageTileA, PanelTools);
    ImageTileA->setObjectName(QStringLiteral("ImageTileA"));
    Place(ImageTileA, 8, 74, 256, 256);
    ImageTileB = new TZoomedImage(&document_.Pictures().ImageTileB, PanelTools);
    ImageTileB->setObjectName(QStringLiteral("ImageTileB"));
    Place(ImageTileB, 280, 74, 256, 256);

    ScrollBoxTileset = new QScrollArea(PanelTools);
    ScrollBoxTileset->setObjectName(QStringLiteral("ScrollBoxTileset"));
    ScrollBoxTileset->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxTileset->setFocusPolicy(Qt::NoFocus);
    Place(ScrollBoxTileset, TilesetLeft, TilesetTop, 737, 323);
    ImageTileset = new TZoomedImage(&document_.Pictures().ImageTileset);
    ImageTileset->setObjectName(QStringLiteral("ImageTileset"));
    ImageTileset->setFixedSize(379, 140);
    ScrollBoxTileset->setWidget(ImageTileset);
    ImageTileset->setAutoFillBackground(false);

    Group({SpeedButtonMap2x, SpeedButtonMap3x, SpeedButtonMap4x});
    Group({SpeedButtonTileset2x, SpeedButtonTileset3x, SpeedButtonTileset4x});
    Group({SpeedButtonTileACursor, SpeedButtonTileASolo, SpeedButtonTileANone});
    Group({SpeedButtonTileBCursor, SpeedButtonTileBSolo, SpeedButtonTileBNone});
}

QToolButton* TFormMain::AddButton(const char* name, const char* caption, int left, int top, int width,
                                  const char* hint) {
    auto* button = new QToolButton(PanelTools);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setFocusPolicy(Qt::NoFocus);
    if (hint != nullptr)
        button->setToolTip(QString::fromLatin1(hint));
    Place(button, left, top, width, 22);
    return button;
}

QLabel* TFormMain::AddLabel(const char* name, const char* text, int left, int top) {
    auto* label = new QLabel(PanelTools);
    label->setObjectName(QString::fromLatin1(name));
    Place(label, left, top, 0, LabelHeight);
    SetLabelText(label, text);
    return label;
}

// Positions inside the tools panel count from the inside of its frame.
void TFormMain::Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(QRect(PanelTools->contentsRect().topLeft() + QPoint(left, top), QSize(width, height)));
}

// The first button of a group is the one down at start.
QButtonGroup* TFormMain::Group(std::initializer_list<QToolButton*> buttons) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* button : buttons) {
        button->setCheckable(true);
        group->addButton(button);
    }
    (*buttons.begin())->setChecked(true);
    return group;
}

// Inside the client area, the tools panel and the bar sit at the bottom; the
// map view takes the rest.
void TFormMain::LayoutPanels() {
    const int clientWidth = ClientAreaMain->width();
    const int toolsTop = ClientAreaMain->height() - toolsHeight_;
    const int barTop = toolsTop - TSplitterBar::Thickness;
    PanelTools->setGeometry(0, toolsTop, clientWidth, toolsHeight_);
    SplitterMap->setGeometry(0, barTop, clientWidth, TSplitterBar::Thickness);
    PanelMapView->setGeometry(0, 0, clientWidth, std::max(0, barTop));
}

template <typename Handler>
void TFormMain::Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        dialogs_->ShowError(error.what());
    } catch (...) {
        dialogs_->ShowError(std::string());
    }
}

template <typename... Args>
auto TFormMain::Handle(void (TFormMain::*handler)(Args...)) {
    return [this, handler](Args... args) { Guarded([&] { (this->*handler)(args...); }); };
}

void TFormMain::ConnectHandlers() {
    connect(ComboBoxSize, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { ComboBoxSizeChange(); }); });
    for (QToolButton* button : {SpeedButtonMap2x, SpeedButtonMap3x, SpeedButtonMap4x})
        connect(button, &QToolButton::clicked, this, Handle(&TFormMain::SpeedButtonMap2xClick));
    for (QToolButton* button : {SpeedButtonTileset2x, SpeedButtonTileset3x, SpeedButtonTileset4x})
        connect(button, &QToolButton::clicked, this, Handle(&TFormMain::SpeedButtonTileset2xClick));
    for (QToolButton* button : {SpeedButtonTileACursor, SpeedButtonTileASolo, SpeedButtonTileANone,
                                SpeedButtonTileBCursor, SpeedButtonTileBSolo, SpeedButtonTileBNone})
        connect(button, &QToolButton::clicked, this, Handle(&TFormMain::SpeedButtonTileACursorClick));
    connect(SpeedButtonImport, &QToolButton::clicked, this, Handle(&TFormMain::SpeedButtonImportClick));
    connect(SpeedButtonExport, &QToolButton::clicked, this, Handle(&TFormMain::SpeedButtonExportClick));
    for (QToolButton* button : {SpeedButtonReplaceAB, SpeedButtonReplaceBA})
        connect(button, &QToolButton::clicked, this,
                [this, button] { Guarded([&] { SpeedButtonReplaceABClick(button); }); });
    for (TColorSwatch* swatch : {ShapeA, ShapeB})
        connect(swatch, &TColorSwatch::MouseDown, this,
                [this](TColorSwatch* sender) { Guarded([&] { ShapeAMouseDown(sender); }); });
    connect(SplitterMap, &TSplitterBar::Moved, this, Handle(&TFormMain::SplitterMapMoved));

    connect(ImageMap, &TZoomedImage::MouseDown, this, Handle(&TFormMain::ImageMapMouseDown));
    connect(ImageTileset, &TZoomedImage::MouseDown, this, Handle(&TFormMain::ImageTilesetMouseDown));
    for (TZoomedImage* closeUp : {ImageTileA, ImageTileB})
        connect(closeUp, &TZoomedImage::MouseDown, this, Handle(&TFormMain::ImageTileAMouseDown));
    for (TZoomedImage* picture : {ImageMap, ImageTileset, ImageTileA, ImageTileB}) {
        connect(picture, &TZoomedImage::MouseMove, this, Handle(&TFormMain::PointerMoved));
        connect(picture, &TZoomedImage::MouseUp, this, Handle(&TFormMain::PointerReleased));
    }

    connect(ActionImport, &QAction::triggered, this, [this] { Guarded([this] { SpeedButtonImportClick(); }); });
    connect(MenuOpenRecent, &TRecentMapsMenu::MapChosen, this,
            [this](const std::string& path) { Guarded([&] { FileOpenRecentClick(path); }); });
    connect(ActionExport, &QAction::triggered, this, [this] { Guarded([this] { SpeedButtonExportClick(); }); });
    connect(ActionExportTiled, &QAction::triggered, this, [this] { Guarded([this] { FileExportTiledClick(); }); });
    connect(ActionQuit, &QAction::triggered, this, [this] { close(); });
    connect(ActionUndo, &QAction::triggered, this, [this] { Guarded([this] { EditUndoClick(); }); });
    connect(ActionRedo, &QAction::triggered, this, [this] { Guarded([this] { EditRedoClick(); }); });
    connect(ActionMergeAssistant, &QAction::triggered, this, [this] { Guarded([this] { ToolsMergeAssistantClick(); }); });
    connect(ActionPalette, &QAction::triggered, this, [this] { Guarded([this] { ToolsPaletteClick(); }); });
}

// ---------------------------------------------------------------------------
// Reading the controls and showing the results

quarvel::TViewSettings TFormMain::ReadViewSettings() const {
    quarvel::TViewSettings settings;
    settings.ModeA = ModeOf(SpeedButtonTileASolo, SpeedButtonTileANone);
    settings.ModeB = ModeOf(SpeedButtonTileBSolo, SpeedButtonTileBNone);
    settings.Sheet.PanelWidth = PanelTools->width();
    settings.Sheet.PanelHeight = PanelTools->height();
    settings.Sheet.BoxLeft = TilesetLeft;
    settings.Sheet.BoxTop = TilesetTop;
    settings.Sheet.ScrollBarRoom = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBoxTileset);
    return settings;
}

// Only the views the command changed are painted again.
void TFormMain::ApplyRedraw(const quarvel::TRedrawResult& result) {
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

void TFormMain::ApplyRedraw(const std::optional<quarvel::TRedrawResult>& result) {
    if (result)
        ApplyRedraw(*result);
}

void TFormMain::ShowDocumentState() {
    QString title = QString::fromLatin1(WindowCaption);
    if (document_.HasMap()) {
        const std::string name = std::filesystem::path(document_.Path()).filename().string();
        title = QString::fromStdString(name) + (document_.HasUnexportedChanges() ? QStringLiteral("*") : QString()) +
                QStringLiteral(" - ") + title;
    }
    setWindowTitle(title);

    // Undo can change the tile size back; the list shows the size in force.
    if (ComboBoxSize != nullptr) {
        const QSignalBlocker quiet(ComboBoxSize);
        ComboBoxSize->setCurrentIndex(document_.State().TileSize == 8 ? 0 : 1);
    }
    if (ActionUndo != nullptr) {
        ActionUndo->setEnabled(document_.CanUndo());
        ActionUndo->setText(document_.CanUndo()
                                ? QStringLiteral("&Undo %1").arg(QString::fromStdString(document_.UndoName()))
                                : QStringLiteral("&Undo"));
        ActionRedo->setEnabled(document_.CanRedo());
        ActionRedo->setText(document_.CanRedo()
                                ? QStringLiteral("&Redo %1").arg(QString::fromStdString(document_.RedoName()))
                                : QStringLiteral("&Redo"));
    }
    if (ImageTileA != nullptr)
        ShowPenCursor();
    if (host_ != nullptr)
        emit host_->DocumentShown();
}

void TFormMain::ShowPenCursor() {
    const quarvel::TRgb pen = document_.Pictures().ImageMap.Palette()[size_t(document_.PenColor() & 0xFF)];
    if (penShown_ && pen == shownPen_)
        return;
    const QCursor cursor = PenCursor(QColor(pen.Red, pen.Green, pen.Blue));
    ImageTileA->setCursor(cursor);
    ImageTileB->setCursor(cursor);
    shownPen_ = pen;
    penShown_ = true;
}

void TFormMain::RunCommand(const std::function<std::optional<quarvel::TRedrawResult>(quarvel::Document&)>& command) {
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

void TFormMain::RevealTile(int32_t tile) {
    const quarvel::TEditingState& state = document_.State();
    const int cell = state.TileSize * std::max(1, state.MapZoom);
    if (tile < 0 || cell <= 0 || state.TileMap.size() != size_t(state.MapTilesX) * size_t(state.MapTilesY))
        return;
    // The middle of what the view shows, in cells.
    const QPoint scrolled(ScrollBoxMap->horizontalScrollBar()->value(), ScrollBoxMap->verticalScrollBar()->value());
    const QPointF middle = QPointF(scrolled + QPoint(ScrollBoxMap->viewport()->width() / 2,
                                                     ScrollBoxMap->viewport()->height() / 2)) / cell;
    int64_t best = -1;
    double nearest = 0;
    for (int32_t row = 0; row < state.MapTilesY; ++row)
        for (int32_t column = 0; column < state.MapTilesX; ++column) {
            const int64_t at = int64_t(row) * state.MapTilesX + column;
            if (state.TileMap[size_t(at)] != tile)
                continue;
            const double dx = column + 0.5 - middle.x(), dy = row + 0.5 - middle.y();
            if (best < 0 || dx * dx + dy * dy < nearest) {
                best = at;
                nearest = dx * dx + dy * dy;
            }
        }
    if (best < 0)
        return;
    const int x = int(best % state.MapTilesX) * cell + cell / 2, y = int(best / state.MapTilesX) * cell + cell / 2;
    ScrollBoxMap->ensureVisible(x, y, cell, cell);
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

void TFormMain::ApplySheetLayout(const quarvel::TSheetLayout& layout) {
    // A closed tools panel leaves no room: the area shrinks to nothing.
    const QPoint topLeft = PanelTools->contentsRect().topLeft() + QPoint(TilesetLeft, TilesetTop);
    ScrollBoxTileset->setGeometry(
        QRect(topLeft, QSize(std::max(0, layout.BoxWidth), std::max(0, layout.BoxHeight))));
    ImageTileset->setFixedSize(layout.ViewWidth, layout.ViewHeight);
}

void TFormMain::ApplyInfo(const quarvel::TStatusInfo& info) {
    // The room before "Zoom map:" holds the count alone: a tile budget goes
    // on a second line below it, above the next row of controls.
    QString count = QString::fromStdString(info.Info);
    count.replace(QStringLiteral(" (budget"), QStringLiteral("\n(budget"));
    LabelInfo->setText(count);
    LabelInfo->resize(LabelInfo->sizeHint().width(), LabelHeight * int(count.count(QLatin1Char('\n')) + 1));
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

// The document releases the grid and the store with the window.
void TFormMain::FormDestroy() {}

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

void TFormMain::LoadMap(const std::string& path) {
    // The export proposes the named file even when reading it fails.
    exportFileName_ = path;
    ApplyRedraw(document_.Load(path));
    RememberRecentMap(path);
    MenuOpenRecent->Rebuild();
}

void TFormMain::OpenMap(const std::string& path) {
    if (SettleUnexportedChanges())
        LoadMap(path);
}

void TFormMain::UpdateInfo() { ApplyInfo(quarvel::UpdateInfo(document_.State(), document_.Pictures().ImageMap)); }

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
    TZoomedImage* target = PointerTarget(sender, held, position);
    leftCaptured_ = false;
    if (target != nullptr && (target == ImageTileA || target == ImageTileB))
        ImageTileAMouseUp(target, held, position);
}

// ---------------------------------------------------------------------------
// Event handlers

void TFormMain::FormResize() { ApplyRedraw(document_.SetViewSettings(ReadViewSettings())); }

void TFormMain::SplitterMapMoved(int panelHeight) {
    toolsHeight_ = panelHeight;
    LayoutPanels();
    FormResize();
}

void TFormMain::ComboBoxSizeChange() {
    const int32_t tileSize = ComboBoxSize->currentIndex() == 0 ? 8 : 16;
    try {
        ApplyRedraw(document_.ChangeTileSize(tileSize));
    } catch (...) {
        // Whatever refused it, the list goes back to the size still in force.
        ShowDocumentState();
        RepaintPictures();
        throw;
    }
}

void TFormMain::SpeedButtonMap2xClick() {
    ApplyRedraw(document_.SetMapZoom(ZoomOf(SpeedButtonMap2x, SpeedButtonMap3x, SpeedButtonMap4x)));
}

void TFormMain::SpeedButtonTileset2xClick() {
    ApplyRedraw(document_.SetTilesetZoom(ZoomOf(SpeedButtonTileset2x, SpeedButtonTileset3x, SpeedButtonTileset4x)));
}

void TFormMain::SpeedButtonTileACursorClick() { ApplyRedraw(document_.SetViewSettings(ReadViewSettings())); }

void TFormMain::SpeedButtonImportClick() {
    if (!SettleUnexportedChanges())
        return;
    if (const std::optional<std::string> path = dialogs_->OpenImportFile())
        LoadMap(*path);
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
        result = document_.ExportTiled(*path, TiledSheetColumns);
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
    ApplyRedraw(document_.SetCursorColors(ShapeA->Color(), ShapeB->Color()));
}

// A press selects exactly as a move to the same place does.
void TFormMain::ImageMapMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    ImageMapMouseMove(sender, held, position);
}

void TFormMain::ImageMapMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    ApplyRedraw(document_.SelectAtMap(ButtonsOf(held), position.x(), position.y()));
}

void TFormMain::ImageTilesetMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    ImageTilesetMouseMove(sender, held, position);
}

void TFormMain::ImageTilesetMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    ApplyRedraw(document_.SelectAtSheet(ButtonsOf(held), position.x(), position.y()));
}

// ImageTileA and ImageTileB: a press begins a stroke on that close-up.
void TFormMain::ImageTileAMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    leftCaptured_ = bool(held & Qt::LeftButton);
    if (sender != ImageTileA && sender != ImageTileB)
        return;
    document_.SetCloseUpSize(ImageTileA->width(), ImageTileA->height());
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

void TFormMain::ToolsMergeAssistantClick() { ShowDock(DockMergeAssistant); }

void TFormMain::ToolsPaletteClick() { ShowDock(DockPalette); }
