// Building the main window: its controls described as data (name, caption,
// place, hint, the handler a click runs), the menus, the docks and the panel
// layout. What the controls do lives in UnitMain.cpp.

#include "app/UnitMain.h"

#include "app/TColorSwatch.h"
#include "app/TDocumentHost.h"
#include "app/TMergeAssistant.h"
#include "app/TPaletteWindow.h"
#include "app/TRecentMapsMenu.h"
#include "app/TSplitterBar.h"
#include "app/TZoomedImage.h"
#include "tiles/CutMap.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRubberBand>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const CursorHint = "Show cursor on selected tile";
const char* const SoloHint = "Hide all but selected tiles";
const char* const NoneHint = "Don't show cursor on selected tile";
const char* const KeepHint = "A kept tile is never merged away by Merge or a plan; it may absorb others";
const char* const SheetHint =
    "Left: tile A, right: tile B. Ctrl+right click: keep or unkeep a tile (K or the Menu key: tile A). "
    "Kept tiles show a folded corner.";
const char* const MapHint =
    "Left: tile A, right: tile B. Shift+drag: keep every tile in a rectangle (Esc cancels). Ctrl+right click: keep or "
    "unkeep a tile.";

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

// A speed button of the tools panel as designed: 22 pixels high, at (Left,
// Top) inside the panel's frame. Click is the handler a click runs; the
// buttons of one handler share it (the zoom and display-mode groups); none
// for a handler that is told which button it was (the arrows).
struct SpeedButtonSpec {
    QToolButton* TFormMain::*Control;
    const char* Name;
    const char* Caption;
    int Left, Top, Width;
    const char* Hint;
    void (TFormMain::*Click)();
};

struct LabelSpec {
    QLabel* TFormMain::*Control;
    const char* Name;
    const char* Text;
    int Left, Top;
};

// A menu item: its menu, its keys in portable text ("Ctrl+Shift+Z; Ctrl+Y"),
// whether a separator comes before it, and the handler it runs.
struct ActionSpec {
    QMenu* TFormMain::*Menu;
    QAction* TFormMain::*Control;
    const char* Name;
    const char* Text;
    const char* Keys;
    bool SeparatorBefore;
    void (TFormMain::*Triggered)();
};

}  // namespace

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
        quarvel::ComposeMapRow(document_.State(), document_.Pictures().ImageMap, document_.Pictures().Drawn.Marks,
                               y, x0, x1, target);
    });
    ScrollBoxMap->setWidget(ImageMap);
    ImageMap->setAutoFillBackground(false);
    ImageMap->setToolTip(QString::fromLatin1(MapHint));
    BandKeep = new QRubberBand(QRubberBand::Rectangle, ImageMap);
    BandKeep->setObjectName(QStringLiteral("BandKeep"));

    SplitterMap = new TSplitterBar(ClientAreaMain);
    SplitterMap->setObjectName(QStringLiteral("SplitterMap"));

    CreateToolsPanel();
    CreateMenus();
    FormMergeAssistant = new TMergeAssistant(Host());
    DockMergeAssistant = CreateDock("DockMergeAssistant", "Merge assistant", FormMergeAssistant);
    FormPalette = new TPaletteWindow(Host());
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
    for (auto changed : {&QDockWidget::visibilityChanged, &QDockWidget::topLevelChanged})
        connect(dock, changed, this, [this] { KeepToolsWhole(); });
    return dock;
}

void TFormMain::CreateMenus() {
    static const struct {
        QMenu* TFormMain::*Control;
        const char* Name;
        const char* Title;
    } menus[] = {
        {&TFormMain::MenuFile, "MenuFile", "&File"},
        {&TFormMain::MenuEdit, "MenuEdit", "&Edit"},
        {&TFormMain::MenuTools, "MenuTools", "&Tools"},
    };
    // The same keys on every platform: Qt's standard Redo differs between
    // them, so both usual redo keys are bound explicitly.
    static const ActionSpec actions[] = {
        {&TFormMain::MenuFile, &TFormMain::ActionImport, "ActionImport", "&Import...", "Ctrl+O", false,
         &TFormMain::SpeedButtonImportClick},
        {&TFormMain::MenuFile, &TFormMain::ActionExport, "ActionExport", "&Export...", "Ctrl+S", false,
         &TFormMain::SpeedButtonExportClick},
        {&TFormMain::MenuFile, &TFormMain::ActionExportTiled, "ActionExportTiled", "Export &Tiled map...", "", false,
         &TFormMain::FileExportTiledClick},
        {&TFormMain::MenuFile, &TFormMain::ActionQuit, "ActionQuit", "&Quit", "Ctrl+Q", true,
         &TFormMain::FileQuitClick},
        {&TFormMain::MenuEdit, &TFormMain::ActionUndo, "ActionUndo", "&Undo", "Ctrl+Z", false,
         &TFormMain::EditUndoClick},
        {&TFormMain::MenuEdit, &TFormMain::ActionRedo, "ActionRedo", "&Redo", "Ctrl+Shift+Z; Ctrl+Y", false,
         &TFormMain::EditRedoClick},
        {&TFormMain::MenuEdit, &TFormMain::ActionKeep, "ActionKeep", "&Keep tile A", "K", true,
         &TFormMain::EditKeepClick},
        {&TFormMain::MenuEdit, &TFormMain::ActionUnkeepAll, "ActionUnkeepAll", "U&nkeep all tiles", "", false,
         &TFormMain::EditUnkeepAllClick},
        {&TFormMain::MenuTools, &TFormMain::ActionMergeAssistant, "ActionMergeAssistant", "&Merge assistant...", "",
         false, &TFormMain::ToolsMergeAssistantClick},
        {&TFormMain::MenuTools, &TFormMain::ActionPalette, "ActionPalette", "&Palette...", "", false,
         &TFormMain::ToolsPaletteClick},
    };
    for (const auto& menu : menus) {
        this->*menu.Control = MenuBarMain->addMenu(QString::fromLatin1(menu.Title));
        (this->*menu.Control)->setObjectName(QString::fromLatin1(menu.Name));
    }
    for (const ActionSpec& spec : actions) {
        QMenu* menu = this->*spec.Menu;
        if (spec.SeparatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(QString::fromLatin1(spec.Text));
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(spec.Keys), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, Handle(spec.Triggered));
        this->*spec.Control = action;
    }
    MenuOpenRecent = new TRecentMapsMenu(MenuFile);
    MenuFile->insertMenu(ActionExport, MenuOpenRecent);
    ActionKeep->setCheckable(true);
    ActionKeep->setToolTip(QString::fromLatin1(KeepHint));
    ActionKeep->setStatusTip(QString::fromLatin1(KeepHint));
    // The keep menu of a tile under the pointer: its own item, and the
    // shared one for every tile.
    MenuKeep = new QMenu(this);
    MenuKeep->setObjectName(QStringLiteral("MenuKeep"));
    ActionKeepTile = MenuKeep->addAction(QString());
    ActionKeepTile->setObjectName(QStringLiteral("ActionKeepTile"));
    ActionKeepTile->setCheckable(true);
    ActionKeepTile->setToolTip(QString::fromLatin1(KeepHint));
    connect(ActionKeepTile, &QAction::triggered, this, Handle(&TFormMain::KeepMenuTileClick));
    MenuKeep->addAction(ActionUnkeepAll);
    MenuKeep->setToolTipsVisible(true);
    // The keyboard's ways to the keep menu and out of a Shift drag are the
    // window's own, as K is: neither picture view takes the focus.
    ActionKeepMenu = new QAction(this);
    ActionKeepMenu->setObjectName(QStringLiteral("ActionKeepMenu"));
    ActionKeepMenu->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    connect(ActionKeepMenu, &QAction::triggered, this, Handle(&TFormMain::KeepMenuKeyPress));
    ActionCancelKeepDrag = new QAction(this);
    ActionCancelKeepDrag->setObjectName(QStringLiteral("ActionCancelKeepDrag"));
    // Shift is still held in the drag it ends.
    ActionCancelKeepDrag->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::SHIFT | Qt::Key_Escape)});
    ActionCancelKeepDrag->setEnabled(false);
    connect(ActionCancelKeepDrag, &QAction::triggered, this, Handle(&TFormMain::CancelKeepDrag));
    addActions({ActionKeepMenu, ActionCancelKeepDrag});
    TimerKeepScroll = new QTimer(this);
    TimerKeepScroll->setInterval(30);
    connect(TimerKeepScroll, &QTimer::timeout, this, Handle(&TFormMain::AutoScrollKeepDrag));
    ShowDocumentState();
}

void TFormMain::CreateToolsPanel() {
    PanelTools = new QFrame(ClientAreaMain);
    PanelTools->setObjectName(QStringLiteral("PanelTools"));
    PanelTools->setFrameStyle(QFrame::Box | QFrame::Plain);
    PanelTools->setLineWidth(1);
    PanelTools->setForegroundRole(QPalette::Mid);

    using T = TFormMain;
    static const SpeedButtonSpec buttons[] = {
        {&T::SpeedButtonImport, "SpeedButtonImport", "Import", 8, 6, 57, "Import map from BMP file",
         &T::SpeedButtonImportClick},
        {&T::SpeedButtonExport, "SpeedButtonExport", "Export", 70, 6, 55, "Export map to BMP file",
         &T::SpeedButtonExportClick},
        {&T::SpeedButtonMap2x, "SpeedButtonMap2x", "2x", 350, 6, 23, nullptr, &T::SpeedButtonMap2xClick},
        {&T::SpeedButtonMap3x, "SpeedButtonMap3x", "3x", 374, 6, 23, nullptr, &T::SpeedButtonMap2xClick},
        {&T::SpeedButtonMap4x, "SpeedButtonMap4x", "4x", 398, 6, 23, nullptr, &T::SpeedButtonMap2xClick},
        {&T::SpeedButtonTileset2x, "SpeedButtonTileset2x", "2x", 465, 6, 23, nullptr, &T::SpeedButtonTileset2xClick},
        {&T::SpeedButtonTileset3x, "SpeedButtonTileset3x", "3x", 489, 6, 23, nullptr, &T::SpeedButtonTileset2xClick},
        {&T::SpeedButtonTileset4x, "SpeedButtonTileset4x", "4x", 513, 6, 23, nullptr, &T::SpeedButtonTileset2xClick},
        {&T::SpeedButtonTileACursor, "SpeedButtonTileACursor", "C", 28, 46, 23, CursorHint,
         &T::SpeedButtonTileACursorClick},
        {&T::SpeedButtonTileASolo, "SpeedButtonTileASolo", "S", 52, 46, 23, SoloHint, &T::SpeedButtonTileACursorClick},
        {&T::SpeedButtonTileANone, "SpeedButtonTileANone", "N", 76, 46, 23, NoneHint, &T::SpeedButtonTileACursorClick},
        {&T::SpeedButtonReplaceBA, "SpeedButtonReplaceBA", "<", 242, 46, 22,
         "Replace tile on the left with tile on the right", nullptr},
        {&T::SpeedButtonReplaceAB, "SpeedButtonReplaceAB", ">", 280, 46, 22,
         "Replace tile on the right with tile on the left", nullptr},
        {&T::SpeedButtonTileBCursor, "SpeedButtonTileBCursor", "C", 312, 46, 23, CursorHint,
         &T::SpeedButtonTileACursorClick},
        {&T::SpeedButtonTileBSolo, "SpeedButtonTileBSolo", "S", 336, 46, 23, SoloHint, &T::SpeedButtonTileACursorClick},
        {&T::SpeedButtonTileBNone, "SpeedButtonTileBNone", "N", 360, 46, 23, NoneHint, &T::SpeedButtonTileACursorClick},
    };
    static const LabelSpec labels[] = {
        {&T::LabelInfo, "LabelInfo", "", 201, 8},
        {&T::Label1, "Label1", "Zoom map:", 280, 8},
        {&T::Label2, "Label2", "Tiles:", 429, 8},
        {&T::LabelInfoTileA, "LabelInfoTileA", "", 119, 49},
        {&T::LabelInfoTileB, "LabelInfoTileB", "", 392, 49},
        {&T::LabelColorNote, "LabelColorNote", "", 545, 8},
    };
    for (const SpeedButtonSpec& spec : buttons) {
        QToolButton* button = AddButton(spec.Name, spec.Caption, spec.Left, spec.Top, spec.Width, spec.Hint);
        if (spec.Click != nullptr)
            connect(button, &QToolButton::clicked, this, Handle(spec.Click));
        this->*spec.Control = button;
    }
    for (const LabelSpec& spec : labels)
        this->*spec.Control = AddLabel(spec.Name, spec.Text, spec.Left, spec.Top);
    // The arrows keep the plain window font, never a condensed one.
    SpeedButtonReplaceBA->setFont(WindowFont());

    // One entry a tile size, each carrying its size, so that the list holds
    // exactly the sizes a document accepts.
    ComboBoxSize = new QComboBox(PanelTools);
    ComboBoxSize->setObjectName(QStringLiteral("ComboBoxSize"));
    for (int32_t size : quarvel::TileSizes)
        ComboBoxSize->addItem(QStringLiteral("%1x%1").arg(size), size);
    ComboBoxSize->setCurrentIndex(ComboBoxSize->findData(document_.State().TileSize));
    ComboBoxSize->setToolTip(QStringLiteral("Select tile size"));
    ComboBoxSize->setFocusPolicy(Qt::ClickFocus);
    Place(ComboBoxSize, 132, 5, 60, 24);
    FitComboText(ComboBoxSize, ComboBoxSize->itemText(ComboBoxSize->count() - 1));

    ShapeA = new TColorSwatch(quarvel::clLime, PanelTools);
    ShapeA->setObjectName(QStringLiteral("ShapeA"));
    ShapeA->setToolTip(QStringLiteral("Color of the LMB tile cursor (click to change)"));
    Place(ShapeA, 8, 51, 14, 14);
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
    ImageTileset->setToolTip(QString::fromLatin1(SheetHint));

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

// The pictures, the list, the swatches, the bar and the recent maps: what
// the button and menu tables above cannot say (their events carry the
// sender, a position or a file).
void TFormMain::ConnectHandlers() {
    connect(ComboBoxSize, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { ComboBoxSizeChange(); }); });
    for (QToolButton* button : {SpeedButtonReplaceAB, SpeedButtonReplaceBA})
        connect(button, &QToolButton::clicked, this,
                [this, button] { Guarded([&] { SpeedButtonReplaceABClick(button); }); });
    connect(MenuOpenRecent, &TRecentMapsMenu::MapChosen, this,
            [this](const std::string& path) { Guarded([&] { FileOpenRecentClick(path); }); });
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
}
