#pragma once

#include "imaging/TIndexedImage.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class TFormMain;

// What the palette window says about each entry of the map's palette.
struct PaletteEntryMarks {
    std::array<bool, 256> Used{};       // some cell of the map shows it
    std::array<bool, 256> Duplicate{};  // used, and so is another entry of the same colour
};

// Marks for `palette` given the used tiles of a cut map (`tiles`: `count`
// tiles of `area` bytes back to back). Linear in the tile pixels.
PaletteEntryMarks MarkPaletteEntries(const quarvel::TPalette& palette, const uint8_t* tiles, int32_t count,
                                     int32_t area);

// The 256 entries as a 16 x 16 grid of colour cells, entry 0 at the top
// left, row by row. Used entries carry a dot, used entries sharing their
// colour with another used one an "=", the editor's own entries 252 to 255 a hatching; the
// pen's entry is framed. A left click on an entry reports it.
class TPaletteGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int CellSize = 24;

    explicit TPaletteGrid(QWidget* parent = nullptr);

    void Show(const quarvel::TPalette& palette, const PaletteEntryMarks& marks, int32_t pen);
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

    quarvel::TPalette palette_{};
    PaletteEntryMarks marks_;
    int32_t pen_ = 0;
};

// Tools > Palette...: the map's palette beside the main window. Clicking an
// entry makes it the pen colour. It follows the map and the pen as they change.
class TPaletteWindow : public QWidget {
    Q_OBJECT

public:
    explicit TPaletteWindow(TFormMain* form);

    TPaletteGrid* Grid() const { return grid_; }
    const PaletteEntryMarks& Marks() const { return marks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FollowDocument();

    TFormMain* form_;
    TPaletteGrid* grid_;
    QLabel* penLabel_;
    PaletteEntryMarks marks_;
    // What the marks were computed from: they are computed again only when the map changed.
    uint64_t markedPicture_ = 0;
    int32_t markedTileSize_ = 0;
    bool marked_ = false;
};
