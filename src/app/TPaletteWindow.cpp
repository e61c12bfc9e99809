/*
 * Shows the map's palette as a grid of cells and turns clicks on it into document commands. The
 * grid paints from its own copies of what Show last gave it and only reports a click; the window
 * runs the command through the host. The way back is FollowDocument, which reads palette, pen and
 * transparent entry from the document and hands them to the grid. It runs when the window is
 * shown, on DocumentShown while visible, and after a click on the check box.
 */
#include "app/TPaletteWindow.h"

#include "app/TDocumentHost.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>


namespace {

QColor ColorOf(const quarvel::Rgb& rgb) { return QColor(rgb.Red, rgb.Green, rgb.Blue); }

// Black on light colours, white on dark ones.
QColor MarkColor(const quarvel::Rgb& rgb) {
    // The weights add up to 1000, so the sum runs from 0 to 255000 and is split near the middle.
    // Pure green gives 149685 and a black mark, pure red 76245 and a white one.
    return 299 * rgb.Red + 587 * rgb.Green + 114 * rgb.Blue > 128000 ? Qt::black : Qt::white;
}

// Each channel is padded to two digits, so red 255, green 8, blue 0 reads "#FF0800".
QString Hex(const quarvel::Rgb& rgb) {
    return QStringLiteral("#%1%2%3")
        .arg(rgb.Red, 2, 16, QLatin1Char('0'))
        .arg(rgb.Green, 2, 16, QLatin1Char('0'))
        .arg(rgb.Blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool IsEditorsEntry(int32_t entry) { return entry >= int32_t(quarvel::FirstReservedEntry); }

// The default case takes whatever the others leave, so ask only for entries that pass
// IsEditorsEntry.
const char* EditorsUse(int32_t entry) {
    switch (entry) {
    case quarvel::CursorIndexA: return "the cursor of tile A";
    case quarvel::CursorIndexB: return "the cursor of tile B";
    case quarvel::HideIndexDark: return "the dark squares that hide other tiles";
    default: return "the light squares that hide other tiles";
    }
}

}  // namespace

// ---------------------------------------------------------------------------

TPaletteGrid::TPaletteGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaletteGrid"));
    // The extra pixel holds the closing grid lines on the right and at the bottom: 16 cells of 24
    // take pixels 0 to 383, and the last line lies on 384.
    setFixedSize(16 * CellSize + 1, 16 * CellSize + 1);
    setMouseTracking(true);
}

void TPaletteGrid::Show(const quarvel::PaletteColors& palette, const quarvel::PaletteEntryMarks& marks, int32_t pen,
                        int32_t transparent) {
    palette_ = palette;
    marks_ = marks;
    pen_ = pen;
    transparent_ = transparent;
    update();
}

// Entry 17 is in column 1 of row 1, so its centre is (36, 36); EntryAt turns that point back into
// 17.
QPoint TPaletteGrid::EntryCentre(int32_t entry) {
    return QPoint(entry % 16 * CellSize + CellSize / 2, entry / 16 * CellSize + CellSize / 2);
}

int32_t TPaletteGrid::EntryAt(QPoint point) {
    // Tested before dividing, since -5 / 24 is 0 and would count as the first column, and an x of
    // 384 would give column 16, the first entry of the next row.
    if (point.x() < 0 || point.y() < 0 || point.x() >= 16 * CellSize || point.y() >= 16 * CellSize)
        return -1;
    return point.y() / CellSize * 16 + point.x() / CellSize;
}

// The entry indexes the palette and the marks unchecked, so it must be 0 to 255; event() drops the
// -1 of EntryAt first.
QString TPaletteGrid::Describe(int32_t entry) const {
    const quarvel::Rgb& rgb = palette_[size_t(entry)];
    QString text = QStringLiteral("Entry %1: %2, %3").arg(entry).arg(Hex(rgb)).arg(
        marks_.Used[size_t(entry)] ? QStringLiteral("used by the map") : QStringLiteral("not used"));
    if (marks_.Duplicate[size_t(entry)]) {
        // The mark says only that there is a twin, so the twins are found here by colour, over all
        // 256 entries and without regard to use.
        QStringList twins;
        for (int32_t other = 0; other < 256; ++other)
            if (other != entry && palette_[size_t(other)] == rgb)
                twins << QString::number(other);
        text += QStringLiteral("; same colour as %1").arg(twins.join(QStringLiteral(", ")));
    }
    if (IsEditorsEntry(entry))
        text += QStringLiteral("; the editor shows %1 with it (the file keeps this colour)")
                    .arg(QString::fromLatin1(EditorsUse(entry)));
    if (entry == transparent_)
        text += QStringLiteral("; the transparent entry: no merge moves its pixels");
    return text;
}

void TPaletteGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int32_t entry = 0; entry < 256; ++entry) {
        const QRect cell(entry % 16 * CellSize, entry / 16 * CellSize, CellSize, CellSize);
        const quarvel::Rgb& rgb = palette_[size_t(entry)];
        const QColor mark = MarkColor(rgb);
        painter.fillRect(cell, ColorOf(rgb));
        if (IsEditorsEntry(entry))
            painter.fillRect(cell.adjusted(1, 1, 0, 0), QBrush(mark, Qt::BDiagPattern));
        // The dot sits at the bottom right, the "=" at the top left and the "T" at the top right,
        // so one cell can carry all three.
        if (marks_.Used[size_t(entry)])
            painter.fillRect(QRect(cell.right() - 6, cell.bottom() - 6, 5, 5), mark);
        if (marks_.Duplicate[size_t(entry)]) {
            painter.setPen(mark);
            painter.drawText(cell.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("="));
        }
        // With no transparent entry the value is -1, which matches no cell.
        if (entry == transparent_) {
            painter.setPen(mark);
            painter.drawText(cell.adjusted(0, 1, -3, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("T"));
        }
    }
    // The lines come after all the cells, because each cell's fill covers the line on its left and
    // top edge. palette() is the widget's own set of Qt colours, not the map's palette_.
    painter.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i <= 16; ++i) {
        painter.drawLine(i * CellSize, 0, i * CellSize, 16 * CellSize);
        painter.drawLine(0, i * CellSize, 16 * CellSize, i * CellSize);
    }
    // The pen: a black frame inside a white one, visible on any colour.
    const QRect pen(pen_ % 16 * CellSize, pen_ / 16 * CellSize, CellSize, CellSize);
    // The insets of 1 and 3 differ by the pen width of 2, so the two frames lie side by side
    // instead of covering each other.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(pen.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(pen.adjusted(3, 3, -3, -3));
}

// The press leaves pen_ as it is: the frame moves only when Show brings the new pen.
void TPaletteGrid::mousePressEvent(QMouseEvent* event) {
    const int32_t entry = EntryAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && entry >= 0)
        emit EntryClicked(entry);
}

// The tip depends on the entry under the mouse, so its text is made when the tip is asked for.
// Other events must go on to QWidget::event, which calls the paint and mouse handlers.
bool TPaletteGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int32_t entry = EntryAt(help->pos());
        if (entry >= 0)
            QToolTip::showText(help->globalPos(), Describe(entry), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------

TPaletteWindow::TPaletteWindow(TDocumentHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      grid_(new TPaletteGrid(this)),
      penLabel_(new QLabel(this)),
      transparentCheck_(new QCheckBox(QStringLiteral("Transparent entry"), this)) {
    setObjectName(QStringLiteral("FormPalette"));
    setWindowTitle(QStringLiteral("Palette"));
    penLabel_->setObjectName(QStringLiteral("LabelPen"));
    penLabel_->setWordWrap(true);
    transparentCheck_->setObjectName(QStringLiteral("CheckTransparent"));
    transparentCheck_->setToolTip(
        QStringLiteral("The pen's entry is the transparent one: no merge may turn its pixels into another entry, "
                       "or pixels of another entry into it, whatever the colours"));
    auto* legend = new QLabel(
        QStringLiteral("Click an entry to paint with it.\nDot: used by the map.  \"=\": same colour as another "
                       "used entry.\nHatched (252 to 255): the editor's own, shown as cursors.\n"
                       "T: the transparent entry, whose pixels merges never move."),
        this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addWidget(penLabel_);
    layout->addWidget(transparentCheck_);
    layout->addWidget(legend);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(grid_, &TPaletteGrid::EntryClicked, this, [this](int32_t entry) {
        host_.RunCommand([entry](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> {
            document.SetPenColor(entry);
            return std::nullopt;
        });
    });
    // clicked comes only from the user, unlike toggled, so the setChecked in FollowDocument does
    // not run this command again.
    connect(transparentCheck_, &QCheckBox::clicked, this, [this](bool on) {
        host_.RunCommand([on](quarvel::Document& document) -> std::optional<quarvel::RedrawResult> {
            // Ticking takes the pen's entry at the time the command runs; unticking stores -1, no
            // transparent entry.
            document.SetTransparentEntry(on ? document.PenColor() & 0xFF : -1);
            return std::nullopt;
        });
        // The click has already switched the box, so its state is read back from the document.
        FollowDocument();  // also when the command changed nothing
    });
    connect(&host_, &TDocumentHost::DocumentShown, this, [this] {
        if (isVisible())
            FollowDocument();
    });
}

void TPaletteWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowDocument();
}

void TPaletteWindow::FollowDocument() {
    const quarvel::Document& document = host_.EditorDocument();
    const quarvel::EditingState& state = document.State();
    const quarvel::PaletteColors palette = document.MapPalette();
    // The marks cost a pass over the tiles: only a new picture or cut needs them.
    if (!marked_ || markedPicture_ != document.PictureId() || markedTileSize_ != state.TileSize) {
        // The smaller of count and capacity keeps the pass within the tiles there is room for.
        marks_ = quarvel::MarkPaletteEntries(palette, state.Tiles.data(), std::min(state.TileCount, state.TileCapacity),
                                    quarvel::TileBytes(state));
        // Picture and tile size together are the key of the stored marks. marked_ is kept apart
        // because the initial zeros could not tell "never computed" from a real key.
        markedPicture_ = document.PictureId();
        markedTileSize_ = state.TileSize;
        marked_ = true;
    }
    // The mask keeps the pen within 0 to 255, as the palette lookup and the grid need.
    const int32_t pen = document.PenColor() & 0xFF;
    const int32_t transparent = document.TransparentEntry();
    grid_->Show(palette, marks_, pen, transparent);
    penLabel_->setText(QStringLiteral("Pen: entry %1, %2").arg(pen).arg(Hex(palette[size_t(pen)])));
    transparentCheck_->setChecked(transparent == pen);
    // With pen 5 and transparent entry 12 the box is unticked and names entry 12; ticking it then
    // moves the choice to 5.
    transparentCheck_->setText(
        transparent < 0 || transparent == pen
            ? QStringLiteral("Transparent entry")
            : QStringLiteral("Transparent entry (now entry %1)").arg(transparent));
}
