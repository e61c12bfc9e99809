#pragma once

#include "views/CursorPalette.h"

#include <QWidget>

// A rectangle with a thin outline, filled with the colour it holds. It holds
// one of the cursor colours and reports every button pressed on it.
class TColorSwatch : public QWidget {
    Q_OBJECT

public:
    TColorSwatch(quarvel::TColor color, QWidget* parent = nullptr);

    quarvel::TColor Color() const { return color_; }
    void SetColor(quarvel::TColor color);

signals:
    void MouseDown(TColorSwatch* sender, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    quarvel::TColor color_;
};
