/*
 * Stretches an indexed picture over the whole control, reading only the source pixels under the
 * area to repaint. SourceAt picks those pixels and ViewAt places their blocks, so a partial
 * repaint lines up with a full one. Outlines are drawn on top, and mouse events go out as signals
 * in control coordinates. The picture is held by pointer and read at each paint, so it must still
 * exist then.
 */
#include "app/TZoomedImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

std::array<QRgb, 256> ColorTable(const quarvel::PaletteColors& palette) {
    std::array<QRgb, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
    return table;
}

// The first source pixel whose stretched block reaches control pixel `at`
// and the control pixel where source pixel `index` begins, for a picture of
// `pictureSize` pixels stretched over `viewSize`.
int32_t SourceAt(int64_t at, int64_t pictureSize, int64_t viewSize) {
    return int32_t(at * pictureSize / viewSize);
}
// Rounds up where SourceAt rounds down, which makes the two agree. With 3 pixels over 10, the
// blocks begin at 0, 4 and 7: SourceAt(3) is still 0 and SourceAt(4) is 1.
int64_t ViewAt(int64_t index, int64_t pictureSize, int64_t viewSize) {
    return (index * viewSize + pictureSize - 1) / pictureSize;
}

QPoint EventPosition(const QMouseEvent* event) { return event->position().toPoint(); }

}  // namespace

TZoomedImage::TZoomedImage(const quarvel::TIndexedImage* picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    PictureChanged();
}

void TZoomedImage::PictureChanged() {
    // An empty picture draws nothing and lets the background show through;
    // a picture covers the whole control, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, picture_ != nullptr && !picture_->IsEmpty());
    update();
}

void TZoomedImage::PaintArea(QPainter& painter, const QRect& area) const {
    if (picture_ == nullptr || picture_->IsEmpty() || width() <= 0 || height() <= 0)
        return;
    const QRect visible = area.intersected(rect());
    if (visible.isEmpty())
        return;
    const int64_t pw = picture_->Width(), ph = picture_->Height();
    const int32_t x0 = SourceAt(visible.left(), pw, width());
    const int32_t y0 = SourceAt(visible.top(), ph, height());
    // The last visible pixel's source plus one makes x1 and y1 exclusive ends.
    const int32_t x1 = std::min<int64_t>(pw, SourceAt(visible.right(), pw, width()) + 1);
    const int32_t y1 = std::min<int64_t>(ph, SourceAt(visible.bottom(), ph, height()) + 1);

    const std::array<QRgb, 256> colours = ColorTable(picture_->Palette());
    QImage source(x1 - x0, y1 - y0, QImage::Format_RGB32);
    std::vector<uint8_t> composed(rowSource_ ? size_t(x1 - x0) : 0);
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* from = picture_->PixelRow(y) + x0;
        // A row source supplies the palette entries x0 to x1 - 1 of the row, written from the
        // start of the buffer, so no offset is added here.
        if (rowSource_) {
            rowSource_(y, x0, x1, composed.data());
            from = composed.data();
        }
        // Format_RGB32 stores one QRgb for each pixel, so the row can be filled directly.
        QRgb* to = reinterpret_cast<QRgb*>(source.scanLine(y - y0));
        for (int32_t x = 0; x < x1 - x0; ++x)
            to[x] = colours[from[x]];
    }

    // A QRect made from two corners includes the second, hence the - 1. The target spans whole
    // blocks and may reach beyond the visible part; the clip below cuts it.
    const QRect target(QPoint(int(ViewAt(x0, pw, width())), int(ViewAt(y0, ph, height()))),
                       QPoint(int(ViewAt(x1, pw, width())) - 1, int(ViewAt(y1, ph, height())) - 1));
    painter.save();
    // Smoothing would blend neighbouring pixels at the block edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.drawImage(target, source);
    painter.restore();
}

void TZoomedImage::SetOutlined(std::vector<bool> pixels) {
    if (pixels == outlined_)
        return;
    outlined_ = std::move(pixels);
    update();
}

void TZoomedImage::paintEvent(QPaintEvent* event) {
    ++paints_;
    QPainter painter(this);
    PaintArea(painter, event->rect());
    if (outlined_.empty() || picture_ == nullptr || picture_->IsEmpty())
        return;
    const int64_t pw = picture_->Width(), ph = picture_->Height();
    // The flags are one for each pixel, row by row. A set of another size does not fit this
    // picture and is left undrawn, which also keeps the index below in range.
    if (outlined_.size() != size_t(pw * ph))
        return;
    for (int64_t y = 0; y < ph; ++y)
        for (int64_t x = 0; x < pw; ++x) {
            if (!outlined_[size_t(y * pw + x)])
                continue;
            const QRect cell(QPoint(int(ViewAt(x, pw, width())), int(ViewAt(y, ph, height()))),
                             QPoint(int(ViewAt(x + 1, pw, width())) - 1, int(ViewAt(y + 1, ph, height())) - 1));
            if (cell.width() < 4 || cell.height() < 4)
                continue;  // too small to frame without covering the colour
            painter.setPen(Qt::black);
            // drawRect with a one-pixel pen covers one pixel more than the width and height, hence
            // the - 1.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::white);
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
}

void TZoomedImage::mousePressEvent(QMouseEvent* event) {
    // Stored before the signal, which carries only buttons and position.
    modifiers_ = event->modifiers();
    emit MouseDown(this, event->buttons(), EventPosition(event));
}

void TZoomedImage::mouseMoveEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    emit MouseMove(this, event->buttons(), EventPosition(event));
}

void TZoomedImage::mouseReleaseEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    // buttons() holds those still down, so the one just released is not among them.
    emit MouseUp(this, event->buttons(), EventPosition(event));
}
