// The window's ways to keep tiles: the keep menu (Ctrl with the right
// button, the Menu key), the Shift drag of a rectangle of map cells with its
// autoscroll, and the Edit menu's items.

#include "app/UnitMain.h"

#include "app/TZoomedImage.h"

#include <QAction>
#include <QMenu>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

// Ctrl with the right button alone: the keep menu of the tile under the
// pointer. Shift with the left button alone, on the map: a rectangle of
// cells whose tiles are kept at the release. Neither selects anything.
bool TFormMain::KeepGestureDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position) {
    // The keep menu takes the release of the press that opened it: a new
    // press ends that gesture.
    keepGesture_ = keepDragFrom_.has_value();
    if (keepGesture_)
        return true;  // another button during a drag changes nothing
    const Qt::KeyboardModifiers modifiers = sender->Modifiers();
    const Qt::MouseButtons buttons = held & (Qt::LeftButton | Qt::RightButton);
    if ((modifiers & Qt::ControlModifier) && buttons == Qt::RightButton) {
        keepGesture_ = true;
        const std::optional<int32_t> tile = sender == ImageMap ? document_.TileAtMap(position.x(), position.y())
                                                               : document_.TileAtSheet(position.x(), position.y());
        if (tile)
            ShowKeepMenu(*tile, sender->mapToGlobal(position));
        return true;
    }
    if (sender == ImageMap && (modifiers & Qt::ShiftModifier) && buttons == Qt::LeftButton) {
        keepGesture_ = true;
        keepDragFrom_ = document_.CellAtMap(position.x(), position.y());
        if (keepDragFrom_) {
            keepDragGlobal_ = sender->mapToGlobal(position);
            keepDragGrid_ = MapGrid();
            ActionCancelKeepDrag->setEnabled(true);
            TimerKeepScroll->start();
            MoveKeepDrag(position);
        }
        return true;
    }
    return false;
}

void TFormMain::MoveKeepDrag(QPoint position) {
    const std::optional<quarvel::CellPosition> to = document_.CellAtMap(position.x(), position.y(), true);
    if (!keepDragFrom_ || !to)
        return;
    const int cell = document_.State().TileSize * document_.Settings().MapZoom;
    const QPoint first(std::min(keepDragFrom_->Column, to->Column), std::min(keepDragFrom_->Row, to->Row));
    const QPoint last(std::max(keepDragFrom_->Column, to->Column), std::max(keepDragFrom_->Row, to->Row));
    BandKeep->setGeometry(QRect(first * cell, (last + QPoint(1, 1)) * cell - QPoint(1, 1)));
    BandKeep->show();
}

void TFormMain::EndKeepDrag(QPoint position) {
    const std::optional<quarvel::CellPosition> from = keepDragFrom_;
    const std::optional<quarvel::CellPosition> to = document_.CellAtMap(position.x(), position.y(), true);
    CancelKeepDrag();
    if (!from || !to)
        return;
    const int32_t column = std::min(from->Column, to->Column), row = std::min(from->Row, to->Row);
    ApplyRedraw(document_.KeepCells(column, row, std::abs(from->Column - to->Column) + 1,
                                    std::abs(from->Row - to->Row) + 1));
}

void TFormMain::CancelKeepDrag() {
    BandKeep->hide();
    keepDragFrom_.reset();
    TimerKeepScroll->stop();
    ActionCancelKeepDrag->setEnabled(false);
}

void TFormMain::AutoScrollKeepDrag() {
    if (!keepDragFrom_)
        return CancelKeepDrag();
    const QWidget* viewport = ScrollBoxMap->viewport();
    const QPoint at = viewport->mapFromGlobal(keepDragGlobal_);
    // How far past the edge, and the step: a few pixels a tick just past it,
    // up to 64 (about 2,000 pixels a second) well beyond.
    const auto step = [](int position, int size) {
        const int past = position < 0 ? position : position >= size ? position - size + 1 : 0;
        return past == 0 ? 0 : (past < 0 ? -1 : 1) * std::clamp(std::abs(past), 4, 64);
    };
    const int dx = step(at.x(), viewport->width()), dy = step(at.y(), viewport->height());
    if (dx == 0 && dy == 0)
        return;
    QScrollBar* across = ScrollBoxMap->horizontalScrollBar();
    QScrollBar* down = ScrollBoxMap->verticalScrollBar();
    across->setValue(across->value() + dx);
    down->setValue(down->value() + dy);
    // The pointer stays where it is on screen, over another part of the map.
    MoveKeepDrag(ImageMap->mapFromGlobal(keepDragGlobal_));
}

std::array<int32_t, 3> TFormMain::MapGrid() const {
    const quarvel::EditingState& state = document_.State();
    return {state.TileSize * document_.Settings().MapZoom, state.MapTilesX, state.MapTilesY};
}

std::optional<quarvel::CellPosition> TFormMain::MapCellOfTileA() const {
    const quarvel::EditingState& state = document_.State();
    const std::optional<quarvel::CellPosition>& pressed = mapPressedCell_;
    if (pressed && pressed->Column < state.MapTilesX && pressed->Row < state.MapTilesY &&
        state.TileMap.size() == size_t(state.MapTilesX) * size_t(state.MapTilesY) &&
        state.TileMap[size_t(pressed->Row) * size_t(state.MapTilesX) + size_t(pressed->Column)] == state.TileA)
        return pressed;
    return NearestCellOf(state.TileA);
}

void TFormMain::KeepMenuKeyPress() {
    const int32_t tile = document_.State().TileA;
    if (keepGesture_ || tile < 0 || tile >= document_.State().TileCount)
        return;
    // The menu opens at the middle of the tile's cell, brought into view.
    const bool onMap = mapPressedLast_ && ScrollBoxMap->isVisible();
    const std::optional<quarvel::CellPosition> place = onMap ? MapCellOfTileA() : document_.SheetPlaceOf(tile);
    if (!place)
        return;
    const quarvel::ViewSettings& settings = document_.Settings();
    const int cell = document_.State().TileSize * (onMap ? settings.MapZoom : settings.TilesetZoom);
    const QPoint middle(place->Column * cell + cell / 2, place->Row * cell + cell / 2);
    (onMap ? ScrollBoxMap : ScrollBoxTileset)->ensureVisible(middle.x(), middle.y(), cell / 2 + 1, cell / 2 + 1);
    ShowKeepMenu(tile, (onMap ? ImageMap : ImageTileset)->mapToGlobal(middle));
    // From the keyboard, Enter at once keeps or unkeeps the tile.
    MenuKeep->setActiveAction(ActionKeepTile);
}

void TFormMain::ShowKeepMenu(int32_t tile, QPoint global) {
    keepMenuTile_ = tile;
    ActionKeepTile->setText(QStringLiteral("Keep tile %1").arg(tile));
    ActionKeepTile->setChecked(document_.IsKept(tile));
    MenuKeep->popup(global);
}

void TFormMain::KeepMenuTileClick() {
    // The map may have changed while the menu was open: the number is checked again.
    if (keepMenuTile_ < 0 || keepMenuTile_ >= document_.State().TileCount)
        return ShowDocumentState();
    ApplyRedraw(document_.SetKept(keepMenuTile_, !document_.IsKept(keepMenuTile_)));
}

// Keeps tile A, or unkeeps it when it is kept.
void TFormMain::EditKeepClick() {
    const int32_t tile = document_.State().TileA;
    try {
        ApplyRedraw(document_.SetKept(tile, !document_.IsKept(tile)));
    } catch (...) {
        ShowDocumentState();  // the item's check mark goes back
        throw;
    }
}

void TFormMain::EditUnkeepAllClick() { ApplyRedraw(document_.UnkeepAll()); }
