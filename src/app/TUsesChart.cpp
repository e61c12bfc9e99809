/*
 * Paints the histogram from the bins last given to Show. The plot is what the titles, counts and
 * ranges leave of the widget; its width is split into equal slots, one for each bin, and the bars
 * are scaled to the fullest bin.
 */
#include "app/TUsesChart.h"

#include <QPainter>

#include <algorithm>

TUsesChart::TUsesChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartUses"));
    setMinimumSize(260, 160);
}

void TUsesChart::Show(std::vector<quarvel::UsesBin> bins) {
    bins_ = std::move(bins);
    update();
}

void TUsesChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    if (bins_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No map"));
        return;
    }
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    // Room on the left for the vertical title turned on its side, and below
    // for the ranges and the horizontal title.
    const QRect plot = rect().adjusted(textHeight + 8, textHeight + 4, -8, -(2 * textHeight + 8));
    // Starts at 1 so that bins without tiles do not make the scaling divide by zero.
    int32_t most = 1;
    for (const quarvel::UsesBin& bin : bins_)
        most = std::max(most, bin.Tiles);
    const int slot = std::max(1, plot.width() / int(bins_.size()));
    // A slot of 40 pixels gets a bar of 30 with 5 free on either side.
    const int barWidth = std::max(1, slot * 3 / 4);
    painter.drawLine(plot.left(), plot.bottom(), plot.right(), plot.bottom());
    painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());
    for (size_t i = 0; i < bins_.size(); ++i) {
        const quarvel::UsesBin& bin = bins_[i];
        const int left = plot.left() + int(i) * slot + (slot - barWidth) / 2;
        // The product is taken in 64 bits before dividing. In a plot 100 high, a bin of 2 tiles
        // beside a fullest one of 8 gets 25 pixels.
        const int barHeight = int(int64_t(plot.height()) * bin.Tiles / most);
        const QRect bar(left, plot.bottom() - barHeight, barWidth, barHeight);
        painter.fillRect(bar, palette().color(QPalette::Highlight));
        const int column = plot.left() + int(i) * slot;
        // The fullest bar reaches the top of the plot, and its count fits in the margin of
        // textHeight + 4 above.
        painter.drawText(QRect(column, bar.top() - textHeight - 2, slot, textHeight), Qt::AlignCenter,
                         QString::number(bin.Tiles));
        const QString range = bin.Least == bin.Most ? QString::number(bin.Least)
                                                    : QStringLiteral("%1-%2").arg(bin.Least).arg(bin.Most);
        painter.drawText(QRect(column, plot.bottom() + 3, slot, textHeight), Qt::AlignCenter, range);
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + textHeight + 5, plot.width(), textHeight), Qt::AlignCenter,
                     HorizontalTitle());
    painter.save();
    // After the turn x runs up the widget and y to the right, so a box centred on x = 0 sets the
    // title along the left edge, centred on the plot.
    painter.translate(2, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), textHeight), Qt::AlignCenter, VerticalTitle());
    painter.restore();
}
