#pragma once

#include "tiles/TileReports.h"

#include <QWidget>

#include <vector>

// The histogram of tile uses as a bar chart: one bar per bin (1, 2, 3-4,
// 5-8, ...), its height the number of tiles, the count above it, the bins'
// ranges below, and both axes titled.
class TUsesChart : public QWidget {
    Q_OBJECT

public:
    explicit TUsesChart(QWidget* parent = nullptr);
    void Show(std::vector<quarvel::UsesBin> bins);
    const std::vector<quarvel::UsesBin>& Bins() const { return bins_; }
    QSize sizeHint() const override { return QSize(420, 200); }

    static QString HorizontalTitle() { return QStringLiteral("Uses of a tile (cells)"); }
    static QString VerticalTitle() { return QStringLiteral("Tiles"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<quarvel::UsesBin> bins_;
};
