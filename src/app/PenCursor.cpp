/*
 * Builds the cursor by painting ever smaller squares over one another.
 */
#include "app/PenCursor.h"

#include <QPainter>
#include <QPixmap>

QCursor PenCursor(const QColor& pen) {
    QPixmap pixmap(PenCursorSize, PenCursorSize);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.fillRect(1, 1, PenCursorSize - 2, PenCursorSize - 2, Qt::white);
    // Side 11 leaves pixels 2 to 8, centred on the hot spot at 5.
    painter.fillRect(2, 2, PenCursorSize - 4, PenCursorSize - 4, pen);
    painter.end();
    return QCursor(pixmap, PenCursorCentre, PenCursorCentre);
}
