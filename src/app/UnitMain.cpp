#include "app/UnitMain.h"

#include "app/TColorSwatch.h"
#include "app/TSplitterBar.h"
#include "app/TZoomedImage.h"
#include "imaging/PictureFile.h"
#include "tiles/SliceMap.h"
#include "editor/ReplaceTile.h"
#include "views/DrawTile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

constexpr int ClientWidth = 1298;
constexpr int ClientHeight = 717;
constexpr int LabelHeight = 16;
constexpr int TilesetLeft = 552;
constexpr int TilesetTop = 6;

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

}  // namespace

TFormMain::TFormMain(const std::string& firstArgument, std::unique_ptr<TDialogs> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>(this)) {
    CreateControls();
    ConnectHandlers();
    FormCreate(firstArgument);
    // The window's first size report: it refreshes once before any input,
    // whether or not the window system reports a size before the first show.
    FormResize();
    refreshedSize_ = size();
}

TFormMain::~TFormMain() {
    hide();
    FormDestroy();
}

// ---------------------------------------------------------------------------
// Building the window

void TFormMain::CreateControls() {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quarvel v1.0"));
    setFont(WindowFont());
    resize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));

    PanelMapView = new QWidget(this);
    PanelMapView->setObjectName(QStringLiteral("PanelMapView"));
    ScrollBoxMap = new QScrollArea(PanelMapView);
    ScrollBoxMap->setObjectName(QStringLiteral("ScrollBoxMap"));
    ScrollBoxMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxMap->setFocusPolicy(Qt::NoFocus);
    auto* mapLayout = new QVBoxLayout(PanelMapView);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(ScrollBoxMap);
    ImageMap = new TZoomedImage(&pictures_.ImageMap);
    ImageMap->setObjectName(QStringLiteral("ImageMap"));
    ScrollBoxMap->setWidget(ImageMap);
    ImageMap->setAutoFillBackground(false);

    SplitterMap = new TSplitterBar(this);
    SplitterMap->setObjectName(QStringLiteral("SplitterMap"));

    CreateToolsPanel();
    LayoutPanels();
}

void TFormMain::CreateToolsPanel() {
    PanelTools = new QFrame(this);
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

    ImageTileA = new TZoomedImage(&pictures_.ImageTileA, PanelTools);
    ImageTileA->setObjectName(QStringLiteral("ImageTileA"));
    Place(ImageTileA, 8, 74, 256, 256);
    ImageTileB = new TZoomedImage(&pictures_.ImageTileB, PanelTools);
    ImageTileB->setObjectName(QStringLiteral("ImageTileB"));
    Place(ImageTileB, 280, 74, 256, 256);

    ScrollBoxTileset = new QScrollArea(PanelTools);
    ScrollBoxTileset->setObjectName(QStringLiteral("ScrollBoxTileset"));
    ScrollBoxTileset->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBoxTileset->setFocusPolicy(Qt::NoFocus);
    Place(ScrollBoxTileset, TilesetLeft, TilesetTop, 737, 323);
    ImageTileset = new TZoomedImage(&pictures_.ImageTileset);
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

// The tools panel and the bar sit at the bottom; the map view takes the rest.
void TFormMain::LayoutPanels() {
    const int toolsTop = height() - toolsHeight_;
    const int barTop = toolsTop - TSplitterBar::Thickness;
    PanelTools->setGeometry(0, toolsTop, width(), toolsHeight_);
    SplitterMap->setGeometry(0, barTop, width(), TSplitterBar::Thickness);
    PanelMapView->setGeometry(0, 0, width(), std::max(0, barTop));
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
    connect(ImageMap, &TZoomedImage::MouseMove, this, Handle(&TFormMain::ImageMapMouseMove));
    connect(ImageTileset, &TZoomedImage::MouseDown, this, Handle(&TFormMain::ImageTilesetMouseDown));
    connect(ImageTileset, &TZoomedImage::MouseMove, this, Handle(&TFormMain::ImageTilesetMouseMove));
    for (TZoomedImage* closeUp : {ImageTileA, ImageTileB}) {
        connect(closeUp, &TZoomedImage::MouseDown, this, Handle(&TFormMain::ImageTileAMouseDown));
        connect(closeUp, &TZoomedImage::MouseMove, this, Handle(&TFormMain::ImageTileAMouseMove));
        connect(closeUp, &TZoomedImage::MouseUp, this, Handle(&TFormMain::ImageTileAMouseUp));
    }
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

void TFormMain::ApplyRedraw(const quarvel::TRedrawResult& result) {
    ApplySheetLayout(result.Sheet);
    ApplyInfo(result.Info);
    RepaintPictures();
}

void TFormMain::ApplySheetLayout(const quarvel::TSheetLayout& layout) {
    // A closed tools panel leaves no room: the area shrinks to nothing.
    const QPoint topLeft = PanelTools->contentsRect().topLeft() + QPoint(TilesetLeft, TilesetTop);
    ScrollBoxTileset->setGeometry(
        QRect(topLeft, QSize(std::max(0, layout.BoxWidth), std::max(0, layout.BoxHeight))));
    ImageTileset->setFixedSize(layout.ViewWidth, layout.ViewHeight);
}

void TFormMain::ApplyInfo(const quarvel::TStatusInfo& info) {
    SetLabelText(LabelInfo, info.Info);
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
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void TFormMain::FormCreate(const std::string& firstArgument) {
    // Qt paints every widget through an off-screen backing store, so the
    // window and the tools panel are double-buffered already.
    quarvel::SetStartDefaults(state_);
    UpdateInfo();
    if (!firstArgument.empty())
        Guarded([&] { LoadMap(firstArgument); });
}

void TFormMain::FormDestroy() {
    state_.TileMap = {};
    state_.Tiles = {};
    state_.TileCapacity = 0;
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanels();
    // Qt repeats the last size when the window is first shown; that one has
    // been refreshed for already.
    if (event->size() == refreshedSize_)
        return;
    refreshedSize_ = event->size();
    Guarded([this] { FormResize(); });
}

// ---------------------------------------------------------------------------
// Operations

void TFormMain::RefreshAll() { ApplyRedraw(quarvel::RefreshAll(state_, pictures_, ReadViewSettings())); }

void TFormMain::SelectTile(quarvel::Selection which, int32_t tile) {
    quarvel::TRedrawResult result;
    if (quarvel::SelectTile(state_, pictures_, ReadViewSettings(), which, tile, result))
        ApplyRedraw(result);
}

void TFormMain::LoadMap(const std::string& path) {
    // The export proposes the named file even when reading it fails.
    exportFileName_ = path;
    ApplyRedraw(quarvel::LoadMap(state_, pictures_, ReadViewSettings(), path, ShapeA->Color(), ShapeB->Color()));
}

void TFormMain::UpdateInfo() { ApplyInfo(quarvel::UpdateInfo(state_, pictures_.ImageMap)); }

// ---------------------------------------------------------------------------
// Event handlers

void TFormMain::FormResize() { RefreshAll(); }

void TFormMain::SplitterMapMoved(int panelHeight) {
    toolsHeight_ = panelHeight;
    LayoutPanels();
    FormResize();
}

void TFormMain::ComboBoxSizeChange() {
    const int32_t tileSize = ComboBoxSize->currentIndex() == 0 ? 8 : 16;
    try {
        ApplyRedraw(quarvel::ChangeTileSize(state_, pictures_, ReadViewSettings(), tileSize));
    } catch (const quarvel::TileLimitError&) {
        // Refused: the list goes back to the size still in force.
        const QSignalBlocker quiet(ComboBoxSize);
        ComboBoxSize->setCurrentIndex(state_.TileSize == 8 ? 0 : 1);
        RepaintPictures();
        throw;
    }
}

void TFormMain::SpeedButtonMap2xClick() {
    const int32_t zoom = ZoomOf(SpeedButtonMap2x, SpeedButtonMap3x, SpeedButtonMap4x);
    if (zoom == state_.MapZoom)
        return;
    state_.MapZoom = zoom;
    RefreshAll();
}

void TFormMain::SpeedButtonTileset2xClick() {
    const int32_t zoom = ZoomOf(SpeedButtonTileset2x, SpeedButtonTileset3x, SpeedButtonTileset4x);
    if (zoom == state_.TilesetZoom)
        return;
    state_.TilesetZoom = zoom;
    RefreshAll();
}

void TFormMain::SpeedButtonTileACursorClick() { RefreshAll(); }

void TFormMain::SpeedButtonImportClick() {
    if (const std::optional<std::string> path = dialogs_->OpenImportFile())
        LoadMap(*path);
}

void TFormMain::SpeedButtonExportClick() {
    const std::optional<std::string> path = dialogs_->SaveExportFile(exportFileName_);
    if (!path)
        return;
    exportFileName_ = *path;
    const quarvel::TViewSettings settings = ReadViewSettings();
    quarvel::DrawMap(state_, pictures_.ImageMap, false, settings.ModeA, settings.ModeB);
    ImageMap->PictureChanged();
    quarvel::WritePictureFile(pictures_.ImageMap, *path);
}

void TFormMain::SpeedButtonReplaceABClick(QToolButton* sender) {
    const auto direction = sender == SpeedButtonReplaceAB ? quarvel::ReplaceDirection::BWithA
                                                          : quarvel::ReplaceDirection::AWithB;
    quarvel::ReplaceTile(state_, pictures_.ImageMap, direction);
    RefreshAll();
}

void TFormMain::ShapeAMouseDown(TColorSwatch* sender) {
    const std::optional<quarvel::TColor> chosen = dialogs_->ChooseColor(sender->Color());
    sender->SetColor(chosen.value_or(sender->Color()));
    quarvel::ApplyCursorColors(pictures_.ImageMap, ShapeA->Color(), ShapeB->Color());
    quarvel::ApplyCursorColors(pictures_.ImageTileset, ShapeA->Color(), ShapeB->Color());
    RefreshAll();
}

// A press selects exactly as a move to the same place does.
void TFormMain::ImageMapMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    ImageMapMouseMove(sender, held, position);
}

// The quotients truncate toward zero, so a pointer less than one zoomed tile
// left of or above the view still lands in the first column or row.
void TFormMain::ImageMapMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    const int32_t row = (position.y() / state_.MapZoom) / state_.TileSize;
    const int32_t column = (position.x() / state_.MapZoom) / state_.TileSize;
    if (column < 0 || column >= state_.MapTilesX || row < 0 || row >= state_.MapTilesY)
        return;
    const int32_t tile = state_.TileMap[size_t(row) * size_t(state_.MapTilesX) + size_t(column)];
    if (held & Qt::LeftButton)
        SelectTile(quarvel::Selection::A, tile);
    if (held & Qt::RightButton)
        SelectTile(quarvel::Selection::B, tile);
}

void TFormMain::ImageTilesetMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    ImageTilesetMouseMove(sender, held, position);
}

// Unlike the map, the sheet rejects every position outside it before dividing.
void TFormMain::ImageTilesetMouseMove(TZoomedImage*, Qt::MouseButtons held, QPoint position) {
    if (position.x() < 0 || position.x() >= ImageTileset->width() || position.y() < 0 ||
        position.y() >= ImageTileset->height())
        return;
    const int32_t cell = state_.TileSize * state_.TilesetZoom;
    const int32_t columns = ImageTileset->width() / cell;
    const int32_t tile = (position.y() / cell) * columns + position.x() / cell;
    if (held & Qt::LeftButton)
        SelectTile(quarvel::Selection::A, tile);
    if (held & Qt::RightButton)
        SelectTile(quarvel::Selection::B, tile);
}

void TFormMain::ImageTileAMouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    ImageTileAMouseMove(sender, held, position);
}

// Left paints the pen into the tile, right picks the pen up from it. A
// selection whose slot lies outside the store is neither painted nor picked.
void TFormMain::ImageTileAMouseMove(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    int32_t tile = 0;
    if (sender == ImageTileA)
        tile = state_.TileA;
    else if (sender == ImageTileB)
        tile = state_.TileB;
    else
        return;
    const int32_t pixelWidth = ImageTileA->width() / state_.TileSize;
    const int32_t pixelHeight = ImageTileA->height() / state_.TileSize;
    const int32_t column = position.x() / pixelWidth;
    const int32_t row = position.y() / pixelHeight;
    if (column < 0 || row < 0 || column >= state_.TileSize || row >= state_.TileSize)
        return;
    uint8_t* slot = quarvel::TileSlot(state_, tile);
    if (slot == nullptr)
        return;
    uint8_t& pixel = slot[row * state_.TileSize + column];
    if (held & Qt::LeftButton) {
        pixel = uint8_t(state_.PenColor & 0xFF);
        quarvel::DrawTile(state_, pictures_.ImageTileset, pictures_.ImageTileA, state_.TileA);
        quarvel::DrawTile(state_, pictures_.ImageTileset, pictures_.ImageTileB, state_.TileB);
        RepaintCloseUps();
    }
    if (held & Qt::RightButton)
        state_.PenColor = pixel;
}

// Whatever the button and wherever the pointer: the stroke joins the map.
void TFormMain::ImageTileAMouseUp(TZoomedImage*, Qt::MouseButtons, QPoint) { RefreshAll(); }
