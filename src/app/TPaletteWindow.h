#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/PaletteMarks.h"

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLabel;
class TDocumentHost;

// The 256 entries as a 16 x 16 grid of colour cells, entry 0 at the top
// left, row by row. Used entries carry a dot, used entries sharing their
// colour with another used one an "=", the editor's own entries 252 to 255 a hatching,
// the transparent entry a "T"; the pen's entry is framed. A left click on an entry
// reports it.
class TPaletteGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int CellSize = 24;

    explicit TPaletteGrid(QWidget* parent = nullptr);

    void Show(const quarvel::PaletteColors& palette, const quarvel::PaletteEntryMarks& marks, int32_t pen,
              int32_t transparent = -1);
    // The centre of an entry's cell, in the grid's coordinates; the entry at
    // a point, or -1.
    static QPoint EntryCentre(int32_t entry);
    static int32_t EntryAt(QPoint point);

signals:
    void EntryClicked(int32_t entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString Describe(int32_t entry) const;

    quarvel::PaletteColors palette_{};
    quarvel::PaletteEntryMarks marks_;
    int32_t pen_ = 0;
    int32_t transparent_ = -1;
};

// Tools > Palette...: the map's palette. Clicking an entry makes it the pen
// colour; "Transparent entry" makes the pen's entry the one no merge may move
// (none by default, and again after a load). It follows the map, the pen and
// that choice as they change.
class TPaletteWindow : public QWidget {
    Q_OBJECT

public:
    explicit TPaletteWindow(TDocumentHost& host, QWidget* parent = nullptr);

    TPaletteGrid* Grid() const { return grid_; }
    QCheckBox* TransparentChoice() const { return transparentCheck_; }
    const quarvel::PaletteEntryMarks& Marks() const { return marks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FollowDocument();

    TDocumentHost& host_;
    TPaletteGrid* grid_;
    QLabel* penLabel_;
    QCheckBox* transparentCheck_;
    quarvel::PaletteEntryMarks marks_;
    // What the marks were computed from: they are computed again only when the map changed.
    uint64_t markedPicture_ = 0;
    int32_t markedTileSize_ = 0;
    bool marked_ = false;
};
