/*
 * Paints the held colour and turns each mouse press into a signal.
 */
#include "app/TColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

TColorSwatch::TColorSwatch(quarvel::TColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(quarvel::TColor color) {
    color_ = color;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    const quarvel::Rgb rgb = quarvel::ColorToRgb(color_);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(rgb.Red, rgb.Green, rgb.Blue));
    // A one-pixel outline lands one pixel past the rectangle's right and bottom, so unshrunk it
    // would be clipped there.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) { emit MouseDown(this, event->button()); }
