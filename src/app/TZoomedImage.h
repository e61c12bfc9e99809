#pragma once

#include "imaging/TIndexedImage.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

// An indexed picture shown stretched over the whole control by pixel
// replication. The program sizes the control (an integer multiple of the
// picture); the picture is borrowed, not owned. Only the exposed part is ever
// converted to colours, so a very large zoomed view costs no more to paint
// than a small one.
class TZoomedImage : public QWidget {
    Q_OBJECT

public:
    explicit TZoomedImage(const quarvel::TIndexedImage* picture, QWidget* parent = nullptr);

    const quarvel::TIndexedImage* Picture() const { return picture_; }

    // Gives the indices of picture row y from column x0 up to x1 (exclusive)
    // as the control shows them, into `target`.
    using RowSource = std::function<void(int32_t y, int32_t x0, int32_t x1, uint8_t* target)>;

    // Shows what `source` gives instead of the picture's own rows (the
    // picture still sets the size and the palette): how the map view lays
    // its overlays over the plain map, only where it is seen.
    void SetRowSource(RowSource source) { rowSource_ = std::move(source); }

    // To be called after the picture's pixels, palette or size changed.
    void PictureChanged();

    // Picture pixels to frame, one flag per pixel row by row (empty: none).
    // Each is outlined by a thin dark and light frame along its edge, so its
    // own colour stays in view: how the close-ups show where two tiles differ.
    void SetOutlined(std::vector<bool> pixels);
    const std::vector<bool>& Outlined() const { return outlined_; }

    // The keyboard modifiers held at the last pointer event, for the
    // handlers of the signals below (a Shift drag, a Ctrl click).
    Qt::KeyboardModifiers Modifiers() const { return modifiers_; }

    // How many times the control has painted itself: a seam for tests that
    // check that nothing was drawn.
    uint64_t Paints() const { return paints_; }

    // Draws the part `area` of the stretched picture on `painter`, both in the
    // control's own coordinates.
    void PaintArea(QPainter& painter, const QRect& area) const;

signals:
    // Positions are in the control's own pixels and may lie outside it while
    // a button that went down over the control is held.
    void MouseDown(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void MouseMove(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);
    void MouseUp(TZoomedImage* sender, Qt::MouseButtons held, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const quarvel::TIndexedImage* picture_;
    RowSource rowSource_;
    std::vector<bool> outlined_;
    uint64_t paints_ = 0;
    Qt::KeyboardModifiers modifiers_;
};
