#pragma once

#include <QWidget>

#include <memory>

class QRubberBand;

// A horizontal bar between the map view above and the tools panel below. A
// drag shows where the bar would go and changes the panel only when the
// button is released; the map side keeps at least MinSize pixels, and a panel
// dragged to MinSize or less closes completely.
class TSplitterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int Thickness = 9;
    static constexpr int MinSize = 30;

    explicit TSplitterBar(QWidget* parent);
    ~TSplitterBar() override;

    // The panel height a drag that puts the bar's top at `barTop` leaves, in a
    // parent `parentHeight` pixels high.
    static int PanelHeightFor(int barTop, int parentHeight);

signals:
    // The end of a drag that changed the panel's height.
    void Moved(int panelHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int BarTopFor(const QMouseEvent* event) const;

    std::unique_ptr<QRubberBand> preview_;
    int grabOffset_ = 0;
    bool dragging_ = false;
};
