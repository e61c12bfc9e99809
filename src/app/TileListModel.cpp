/*
 * Serves merge candidates or plan steps to a Qt table view, holding no rows itself. Show stores a
 * row count, a reader, a shared catalog and the palette's colours; data then calls the reader for
 * each text or icon the view requests, and TileIcon draws the two tiles from the catalog. Show and
 * Clear replace everything inside a model reset, while SetZoom keeps the rows and only has the
 * icons redrawn.
 */
#include "app/TileListModel.h"

#include <QImage>
#include <QLocale>
#include <QPixmap>

#include <algorithm>

QString CountText(int64_t value) {
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // the C locale alone omits the commas
    return locale.toString(qlonglong(value));
}

TileListModel::TileListModel(bool planSteps, QObject* parent) : QAbstractTableModel(parent), planSteps_(planSteps) {}

void TileListModel::Show(int rows, RowReader reader, std::shared_ptr<const quarvel::TileCatalog> catalog,
                         const quarvel::PaletteColors& palette, int zoom) {
    beginResetModel();
    // The reader is tested before the move below empties it. With no reader the table has no rows,
    // so data returns before it could call an empty function.
    rows_ = reader ? std::max(0, rows) : 0;
    reader_ = std::move(reader);
    catalog_ = std::move(catalog);
    for (size_t i = 0; i < palette.size(); ++i)
        colors_[int(i)] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
    zoom_ = std::max(1, zoom);
    endResetModel();
}

void TileListModel::Clear() {
    beginResetModel();
    rows_ = 0;
    reader_ = nullptr;
    catalog_.reset();
    endResetModel();
}

void TileListModel::SetZoom(int zoom) {
    zoom_ = std::max(1, zoom);
    // Only columns 0 and 1 carry icons. An empty table has no last row to name, so nothing is
    // signalled.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, 1), {Qt::DecorationRole});
}

int TileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (planSteps_ ? 6 : 5);
}

QVariant TileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const titles[] = {"Merged", "Into", "Cells", "Pixels", "Damage", "Tiles after"};
    return section >= 0 && section < 6 ? QString::fromLatin1(titles[section]) : QVariant();
}

QVariant TileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_)
        return {};
    // Alignment depends on the column alone and is answered before the reader is called.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return {};
    const Row row = reader_(index.row());
    if (role == Qt::DecorationRole)
        return index.column() < 2 ? QVariant(index.column() == 0 ? TileIcon(row.From, quarvel::Orientation::AsIs)
                                                                 : TileIcon(row.To, row.Flip.value_or(quarvel::Orientation::AsIs)))
                                  : QVariant();
    switch (index.column()) {
    case 0: return row.From;
    case 1:
        if (row.Flip && *row.Flip != quarvel::Orientation::AsIs)
            return QStringLiteral("%1 flipped %2").arg(row.To).arg(QString::fromLatin1(quarvel::OrientationName(*row.Flip)));
        return row.To;
    case 2: return CountText(row.Cells);
    case 3: return row.Pixels;
    case 4: return CountText(row.Damage);
    default: return row.TilesAfter;
    }
}

QIcon TileListModel::TileIcon(int32_t tile, quarvel::Orientation flip) const {
    if (!catalog_ || tile < 0)
        return {};
    // With flips the catalog holds classes: a tile of the map is its class's
    // representative drawn in the tile's own orientation.
    if (catalog_->Flips) {
        if (size_t(tile) >= catalog_->ClassOf.size())
            return {};
        // Both lookups use the tile's number in the map, so the orientation is composed before the
        // next line replaces that number with its class.
        flip = quarvel::Compose(flip, catalog_->FromRepresentative[size_t(tile)]);
        tile = catalog_->ClassOf[size_t(tile)];
    }
    // By now the number counts catalog entries, hence the second bound. A catalog without flips
    // gives no icon for a turned tile.
    if (tile >= catalog_->TileCount || (flip != quarvel::Orientation::AsIs && !catalog_->Flips))
        return {};
    const int size = catalog_->TileSize;
    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(colors_);
    const uint8_t* pixels = catalog_->Tile(tile, flip);
    // Rows are copied one by one because QImage pads each line to four bytes: a 6-pixel row
    // occupies 8.
    for (int y = 0; y < size; ++y)
        std::copy(pixels + y * size, pixels + (y + 1) * size, image.scanLine(y));
    // The default scaling replicates pixels without smoothing: an 8-pixel tile at zoom 2 becomes
    // 16 by 16.
    const QPixmap pixmap = QPixmap::fromImage(image.scaled(size * zoom_, size * zoom_));
    // The same picture for a selected row: no tint over the tiles compared.
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    icon.addPixmap(pixmap, QIcon::Active);
    return icon;
}
