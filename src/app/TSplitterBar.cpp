/*
 * Turns a left-button drag into a new panel height. While the button is down only a rubber band
 * moves; the release hides it and emits Moved, leaving the resizing to the receiver. Both use
 * PanelHeightFor, so the band shows the very place the release will report.
 */
#include "app/TSplitterBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

TSplitterBar::TSplitterBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitVCursor);
    setFixedHeight(Thickness);
}

TSplitterBar::~TSplitterBar() = default;

// In a parent 500 high the room is 491. A top of 10 is raised to 30 and leaves 461; a top of 465
// would leave 26, which closes the panel to 0.
int TSplitterBar::PanelHeightFor(int barTop, int parentHeight) {
    const int room = parentHeight - Thickness;
    const int panel = room - std::max(barTop, MinSize);
    return panel <= MinSize ? 0 : panel;
}

// Taking off the grab offset keeps the bar from jumping its top to the pointer.
int TSplitterBar::BarTopFor(const QMouseEvent* event) const {
    return mapToParent(event->position().toPoint()).y() - grabOffset_;
}

void TSplitterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    grabOffset_ = event->position().toPoint().y();
    if (!preview_)
        preview_ = std::make_unique<QRubberBand>(QRubberBand::Line, parentWidget());
    preview_->setGeometry(geometry());
    preview_->show();
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const int parentHeight = parentWidget()->height();
    const int panel = PanelHeightFor(BarTopFor(event), parentHeight);
    preview_->setGeometry(0, parentHeight - panel - Thickness, width(), Thickness);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    preview_->hide();
    const int parentHeight = parentWidget()->height();
    const int panel = PanelHeightFor(BarTopFor(event), parentHeight);
    // The right side is the panel's present height, so a release that changes nothing stays
    // silent.
    if (panel != parentHeight - y() - Thickness)
        emit Moved(panel);
}
