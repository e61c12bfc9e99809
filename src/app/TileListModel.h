#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TileCatalog.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

// A count as the assistant writes it, digits grouped by commas: "26,312,406".
QString CountText(int64_t value);

// The rows of the candidates table or of a plan's steps, one layout for both:
// Merged | Into | Cells | Pixels | Damage (and Tiles after for a plan). Rows
// are read through a reader when the view asks for them, so a long list
// costs the view nothing until it is scrolled to; both tiles are drawn from
// the catalog at the sheet's zoom, the same whether the row is selected or
// not (the selection colour must not tint the pictures being compared).
class TileListModel : public QAbstractTableModel {
public:
    struct Row {
        int32_t From = 0;  // merged away
        int32_t To = 0;    // the survivor
        int64_t Cells = 0;
        int32_t Pixels = 0;
        int64_t Damage = 0;
        int32_t TilesAfter = 0;
        // With flips: how the survivor is drawn in the merged cells; the
        // Into column then shows it so.
        std::optional<quarvel::Orientation> Flip;
    };
    using RowReader = std::function<Row(int row)>;

    TileListModel(bool planSteps, QObject* parent);

    void Show(int rows, RowReader reader, std::shared_ptr<const quarvel::TileCatalog> catalog,
              const quarvel::PaletteColors& palette, int zoom);
    void Clear();
    // The same rows drawn at another zoom.
    void SetZoom(int zoom);
    Row RowAt(int row) const { return reader_(row); }
    int Rows() const { return rows_; }
    int Zoom() const { return zoom_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // `tile` by its number in the map, drawn in `flip`.
    QIcon TileIcon(int32_t tile, quarvel::Orientation flip) const;

    bool planSteps_;
    int rows_ = 0;
    RowReader reader_;
    std::shared_ptr<const quarvel::TileCatalog> catalog_;
    QList<QRgb> colors_ = QList<QRgb>(256);
    int zoom_ = 2;
};
