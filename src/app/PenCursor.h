#pragma once

#include <QColor>
#include <QCursor>

// The pointer over a close-up: a small square filled with the pen colour,
// outlined in black and white so it shows on any tile, its hot spot at the
// centre pixel of the square.
QCursor PenCursor(const QColor& pen);

// The square's side in pixels and the pixel whose colour is the pen's.
constexpr int PenCursorSize = 11;
constexpr int PenCursorCentre = PenCursorSize / 2;
