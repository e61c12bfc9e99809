#include "tiles/TileCatalog.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

namespace quarvel {
namespace {

// The contrasts of tile `p` (see TileCatalog::Contrast) into `right` and
// the `down` that follows it, as the edge term counts them; returns the
// tile's detail. `raw` is room for 2 x size x size distances.
int64_t TileContrasts(const ColorDistanceTable& distances, const uint8_t* p, int32_t size, uint16_t* right,
                      std::vector<int32_t>& raw) {
    const size_t area = size_t(size) * size_t(size);
    uint16_t* down = right + area;
    raw.assign(area * 2, 0);
    int32_t* rawRight = raw.data();
    int32_t* rawDown = raw.data() + area;
    int64_t detail = 0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const size_t i = size_t(y * size + x);
            if (x + 1 < size)
                detail += DetailContrast(rawRight[i] = distances(p[i], p[i + 1]));
            if (y + 1 < size)
                detail += DetailContrast(rawDown[i] = distances(p[i], p[i + size_t(size)]));
        }
    // A contrast with the right neighbour lies on a vertical edge, which goes
    // on above or below it; one with the pixel below on a horizontal edge,
    // which goes on to the left or right. The pair beside goes on the edge
    // only when its sides match this pair's: in a dither every pair has a
    // pair of as much contrast beside it, sides swapped, and no line runs
    // through it.
    const auto along = [&](size_t i, size_t j, size_t step, const int32_t* raws) {
        const uint8_t a = p[i], b = p[j], a2 = p[i + step], b2 = p[j + step];
        return distances(a, a2) < distances(a, b2) && distances(b, b2) < distances(b, a2) ? raws[i + step] : 0;
    };
    const size_t row = size_t(size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const size_t i = size_t(y * size + x);
            const int32_t above = y > 0 && x + 1 < size ? along(i, i + 1, -row, rawRight) : 0;
            const int32_t below = y + 1 < size && x + 1 < size ? along(i, i + 1, row, rawRight) : 0;
            const int32_t before = x > 0 && y + 1 < size ? along(i, i + row, size_t(-1), rawDown) : 0;
            const int32_t after = x + 1 < size && y + 1 < size ? along(i, i + row, 1, rawDown) : 0;
            right[i] = x + 1 < size ? EdgeContrast(rawRight[i], std::max(above, below)) : 0;
            down[i] = y + 1 < size ? EdgeContrast(rawDown[i], std::max(before, after)) : 0;
        }
    return detail;
}

void AddContrasts(TileCatalog& catalog) {
    const size_t area = size_t(catalog.TileArea);
    catalog.Contrast.assign(size_t(catalog.TileCount) * area * 2, 0);
    catalog.Detail.assign(size_t(catalog.TileCount), 0);
    std::vector<int32_t> raw;
    for (int32_t t = 0; t < catalog.TileCount; ++t)
        catalog.Detail[size_t(t)] = TileContrasts(catalog.Distances, catalog.Tile(t), catalog.TileSize,
                                                  catalog.Contrast.data() + size_t(t) * area * 2, raw);
}

// The three mirrored copies of every tile, and under Shape their contrasts.
// A mirror keeps the tile's detail.
void AddFlippedTiles(TileCatalog& catalog) {
    const size_t area = size_t(catalog.TileArea);
    const size_t n = size_t(catalog.TileCount);
    catalog.FlippedPixels.assign(n * 3 * area, 0);
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    if (shape)
        catalog.FlippedContrast.assign(n * 3 * area * 2, 0);
    std::vector<int32_t> raw;
    for (int32_t t = 0; t < catalog.TileCount; ++t)
        for (Orientation how : {Orientation::Horizontal, Orientation::Vertical, Orientation::Both}) {
            const size_t slot = size_t(t) * 3 + size_t(how) - 1;
            uint8_t* pixels = catalog.FlippedPixels.data() + slot * area;
            OrientTile(catalog.Tile(t), catalog.TileSize, how, pixels);
            if (shape)
                TileContrasts(catalog.Distances, pixels, catalog.TileSize,
                              catalog.FlippedContrast.data() + slot * area * 2, raw);
        }
}

// The pixel of a tile that faces the neighbour across border pair `k`, and
// the pixel of the neighbour's tile it faces.
struct BorderPair {
    int32_t Inside = 0;
    int32_t Outside = 0;
    int32_t Dx = 0;
    int32_t Dy = 0;
};

BorderPair PairAt(int32_t size, int32_t k) {
    const int32_t i = k % size;
    const int32_t last = size - 1;
    switch (k / size) {
    case 0: return {i, last * size + i, 0, -1};
    case 1: return {last * size + i, i, 0, 1};
    case 2: return {i * size, i * size + last, -1, 0};
    default: return {i * size + last, i * size, 1, 0};
    }
}

// Where the pixel at (x, y) of a tile lands when the tile is drawn in `how`
// (or, the flips being their own inverses, where it comes from).
int32_t Oriented(int32_t size, Orientation how, int32_t x, int32_t y) {
    if ((uint8_t(how) & 1) != 0)
        x = size - 1 - x;
    if ((uint8_t(how) & 2) != 0)
        y = size - 1 - y;
    return y * size + x;
}

// The cells of each tile, Cells[Start[t]] to Cells[Start[t + 1]], in the
// order of the map.
struct CellsOfTiles {
    std::vector<uint32_t> Start;
    std::vector<uint32_t> Cells;
};

// A counting sort of the cells by tile; cells of no tile of the `n` are left out.
CellsOfTiles GroupCellsByTile(const EditingState& state, size_t n) {
    CellsOfTiles grouped;
    std::vector<uint32_t>& start = grouped.Start;
    start.assign(n + 1, 0);
    for (uint16_t tile : state.TileMap)
        if (tile < n)
            ++start[size_t(tile) + 1];
    for (size_t t = 0; t < n; ++t)
        start[t + 1] += start[t];
    grouped.Cells.resize(start[n]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell)
        if (state.TileMap[cell] < n)
            grouped.Cells[fill[state.TileMap[cell]]++] = uint32_t(cell);
    return grouped;
}

// For a cell drawn in some orientation and a border pair: the step to the
// neighbour's cell and, per orientation of that cell, the pixel of its tile met.
struct Across {
    int32_t Dx = 0;
    int32_t Dy = 0;
    int32_t Outside[4] = {};
};

// Every orientation's border pairs, 4 x TileSize of them from orientation 0 on.
std::vector<Across> AcrossLayout(int32_t size) {
    const int32_t pairs = 4 * size;
    std::vector<Across> layout(size_t(4 * pairs));
    for (int32_t how = 0; how < 4; ++how)
        for (int32_t k = 0; k < pairs; ++k) {
            const BorderPair pair = PairAt(size, k);
            Across& across = layout[size_t(how * pairs + k)];
            across.Dx = (how & 1) != 0 ? -pair.Dx : pair.Dx;
            across.Dy = (how & 2) != 0 ? -pair.Dy : pair.Dy;
            // The inside pixel on the map, then its neighbour in the next cell.
            const int32_t at = Oriented(size, Orientation(how), pair.Inside % size, pair.Inside / size);
            const int32_t nx = (at % size + across.Dx + size) % size;
            const int32_t ny = (at / size + across.Dy + size) % size;
            for (int32_t other = 0; other < 4; ++other)
                across.Outside[other] = Oriented(size, Orientation(other), nx, ny);
        }
    return layout;
}

// Writes the seam blocks of SeamContext one tile at a time, reusing the
// counts between tiles.
class SeamBlocks {
public:
    SeamBlocks(const TileCatalog& catalog, const EditingState& state, const std::vector<Orientation>* orientations)
        : catalog_(catalog),
          state_(state),
          orientations_(orientations),
          pairs_(4 * catalog.TileSize),
          layout_(AcrossLayout(catalog.TileSize)) {}

    // Appends the block of the tile drawn in `cells`: its offsets, then per
    // border pair the colours met, in the order first met.
    void Add(const uint32_t* cells, const uint32_t* end, std::vector<uint32_t>& entries) {
        const size_t block = entries.size();
        entries.resize(block + size_t(pairs_ + 2) / 2, 0);
        const auto mark = [&](int32_t k) {
            entries[block + size_t(k) / 2] |= uint32_t(entries.size() - block) << (16 * (k % 2));
        };
        for (int32_t k = 0; k < pairs_; ++k) {
            mark(k);
            CountMet(k, cells, end);
            for (uint8_t q : seen_) {
                entries.push_back(uint32_t(q) << 24 | std::min<uint32_t>(counts_[q], 0xFFFFFF));
                counts_[q] = 0;
            }
        }
        mark(pairs_);
    }

private:
    size_t OrientationOf(size_t cell) const {
        return orientations_ != nullptr ? size_t((*orientations_)[cell]) : size_t(0);
    }

    // Counts the colours met across border pair `k` of `cells` into counts_,
    // each listed once in seen_; neighbours off the map or of no tile meet none.
    void CountMet(int32_t k, const uint32_t* cells, const uint32_t* end) {
        const int32_t across = state_.MapTilesX;
        const int32_t down = state_.MapTilesY;
        const size_t n = size_t(catalog_.TileCount);
        seen_.clear();
        for (const uint32_t* cell = cells; cell < end; ++cell) {
            const Across& step = layout_[OrientationOf(*cell) * size_t(pairs_) + size_t(k)];
            const int32_t x = int32_t(*cell % uint32_t(across)) + step.Dx;
            const int32_t y = int32_t(*cell / uint32_t(across)) + step.Dy;
            if (x < 0 || y < 0 || x >= across || y >= down)
                continue;
            const size_t neighbour = size_t(y) * size_t(across) + size_t(x);
            const uint16_t other = state_.TileMap[neighbour];
            if (other >= n)
                continue;
            const uint8_t q = catalog_.Tile(other)[step.Outside[OrientationOf(neighbour)]];
            if (counts_[q]++ == 0)
                seen_.push_back(q);
        }
    }

    const TileCatalog& catalog_;
    const EditingState& state_;
    const std::vector<Orientation>* orientations_;
    int32_t pairs_;
    std::vector<Across> layout_;
    std::array<uint32_t, 256> counts_{};
    std::vector<uint8_t> seen_;
};

// `orientations` (per cell, or null: every cell as is) says how each cell
// draws its tile; each tile's border pairs are then its own, in its frame,
// and so is the pixel met in the neighbour's tile.
std::shared_ptr<const SeamContext> FindSeamContext(const TileCatalog& catalog, const EditingState& state,
                                                   const std::vector<Orientation>* orientations) {
    const size_t n = size_t(catalog.TileCount);
    const CellsOfTiles tiles = GroupCellsByTile(state, n);
    SeamBlocks blocks(catalog, state, orientations);
    auto seams = std::make_shared<SeamContext>();
    seams->Start.assign(n + 1, 0);
    for (size_t t = 0; t < n; ++t) {
        blocks.Add(tiles.Cells.data() + tiles.Start[t], tiles.Cells.data() + tiles.Start[t + 1], seams->Entries);
        seams->Start[t + 1] = uint32_t(seams->Entries.size());
    }
    seams->Entries.shrink_to_fit();
    return seams;
}

void AddTransparentMasks(TileCatalog& catalog) {
    catalog.MaskWords = (catalog.TileArea + 63) / 64;
    catalog.TransparentMasks.assign(size_t(catalog.TileCount) * size_t(catalog.MaskWords), 0);
    for (int32_t t = 0; t < catalog.TileCount; ++t) {
        const uint8_t* p = catalog.Tile(t);
        uint64_t* mask = catalog.TransparentMasks.data() + size_t(t) * size_t(catalog.MaskWords);
        for (int32_t i = 0; i < catalog.TileArea; ++i)
            if (p[i] == catalog.Transparent)
                mask[i / 64] |= uint64_t(1) << (i % 64);
    }
}

}  // namespace

namespace {

TileCatalog BuildCatalog(const EditingState& state, const PaletteColors& palette, const CatalogOptions& options,
                         const std::vector<Orientation>* orientations) {
    TileCatalog catalog;
    catalog.TileSize = state.TileSize;
    catalog.TileCount = state.TileCount > 0 && state.TileSize > 0 ? state.TileCount : 0;
    catalog.TileArea = state.TileSize * state.TileSize;
    catalog.Distances = ColorDistanceTable(palette);
    catalog.Palette = palette;
    const size_t count = size_t(catalog.TileCount);
    catalog.Pixels.resize(count * size_t(catalog.TileArea));
    for (int32_t tile = 0; tile < catalog.TileCount; ++tile) {
        const uint8_t* slot = TileSlot(state, tile);
        if (slot != nullptr)
            std::memcpy(catalog.Pixels.data() + size_t(tile) * size_t(catalog.TileArea), slot,
                        size_t(catalog.TileArea));
    }
    catalog.Uses.assign(count, 0);
    for (const uint16_t tile : state.TileMap)
        if (tile < count)
            ++catalog.Uses[tile];
    catalog.FirstCell = FirstCells(state);

    catalog.Measure = options.Measure;
    catalog.PixelCosts =
        catalog.Measure == DamageMeasure::Shape ? catalog.Distances.WithEntriesApart() : catalog.Distances;
    catalog.Kept.assign(count, 0);
    for (int32_t tile : options.Kept)
        if (tile >= 0 && size_t(tile) < count && !catalog.Kept[size_t(tile)]) {
            catalog.Kept[size_t(tile)] = 1;
            ++catalog.KeptCount;
        }
    catalog.Transparent = options.Transparent >= 0 && options.Transparent < 256 ? options.Transparent : -1;
    if (catalog.Transparent >= 0)
        AddTransparentMasks(catalog);
    if (catalog.Measure == DamageMeasure::Shape && catalog.TileArea > 0) {
        AddContrasts(catalog);
        const size_t starts = size_t(catalog.TileCount) + 1;
        catalog.Seams = options.Seams != nullptr && options.Seams->Start.size() == starts
                            ? options.Seams
                            : FindSeamContext(catalog, state, orientations);
    }
    return catalog;
}

}  // namespace

TileCatalog MakeTileCatalog(const EditingState& state, const PaletteColors& palette, const CatalogOptions& options) {
    if (!options.Flips)
        return BuildCatalog(state, palette, options, nullptr);
    const FlipClasses classes = FindFlipClasses(state);
    const FlipClassMap classMap = MapOfFlipClasses(state, classes);
    CatalogOptions classOptions = options;
    classOptions.Kept.clear();
    for (int32_t tile : options.Kept)
        if (tile >= 0 && tile < state.TileCount)
            classOptions.Kept.push_back(classes.ClassOf[size_t(tile)]);
    TileCatalog catalog = BuildCatalog(classMap.State, palette, classOptions, &classMap.CellOrientations);
    catalog.Flips = true;
    catalog.ClassTiles = classes.Representative;
    catalog.ClassOf = classes.ClassOf;
    catalog.FromRepresentative = classes.FromRepresentative;
    // Plans name a class by its representative, found at the representative's first cell.
    const std::vector<CellPosition> first = FirstCells(state);
    for (int32_t c = 0; c < catalog.TileCount; ++c)
        catalog.FirstCell[size_t(c)] = first[size_t(catalog.ClassTiles[size_t(c)])];
    if (catalog.TileArea > 0)
        AddFlippedTiles(catalog);
    return catalog;
}

std::vector<CellPosition> FirstCells(const EditingState& state) {
    std::vector<CellPosition> first(size_t(std::max(state.TileCount, 0)), CellPosition{-1, -1});
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t tile = state.TileMap[cell];
        if (tile < first.size() && first[tile].Column < 0)
            first[tile] = CellPosition{int32_t(cell % size_t(state.MapTilesX)), int32_t(cell / size_t(state.MapTilesX))};
    }
    return first;
}

std::vector<int32_t> TilesUsedInCells(const EditingState& state, int32_t column, int32_t row, int32_t columns,
                                      int32_t rows) {
    std::vector<int32_t> tiles;
    const int32_t left = std::max(column, 0);
    const int32_t top = std::max(row, 0);
    const int32_t right = int32_t(std::min<int64_t>(int64_t(column) + columns, state.MapTilesX));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(row) + rows, state.MapTilesY));
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint16_t tile = state.TileMap[size_t(y) * size_t(state.MapTilesX) + size_t(x)];
            if (tile < state.TileCount)
                tiles.push_back(tile);
        }
    std::sort(tiles.begin(), tiles.end());
    tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
    return tiles;
}

TileCatalog RenumberedCatalog(const TileCatalog& catalog, const std::vector<int32_t>& order) {
    const size_t n = order.size();
    // The tables, rules and seams as they are (the seams' blocks are then
    // found through Numbers: they are the biggest part of a big map's
    // catalog); the per-tile arrays are gathered anew below.
    TileCatalog renumbered = catalog;
    // Each per-tile array, `width` values a tile (empty stays empty).
    const auto gather = [&](const auto& from, size_t width) {
        std::decay_t<decltype(from)> to(from.empty() ? 0 : n * width);
        if (!from.empty())
            for (size_t k = 0; k < n; ++k)
                std::copy_n(from.begin() + std::ptrdiff_t(size_t(order[k]) * width), width,
                            to.begin() + std::ptrdiff_t(k * width));
        return to;
    };
    const size_t area = size_t(catalog.TileArea);
    renumbered.Pixels = gather(catalog.Pixels, area);
    renumbered.Uses = gather(catalog.Uses, 1);
    renumbered.FirstCell = gather(catalog.FirstCell, 1);
    renumbered.Kept = gather(catalog.Kept, 1);
    renumbered.TransparentMasks = gather(catalog.TransparentMasks, size_t(catalog.MaskWords));
    renumbered.Contrast = gather(catalog.Contrast, 2 * area);
    renumbered.Detail = gather(catalog.Detail, 1);
    renumbered.ClassTiles = gather(catalog.ClassTiles, 1);
    renumbered.FlippedPixels = gather(catalog.FlippedPixels, 3 * area);
    renumbered.FlippedContrast = gather(catalog.FlippedContrast, 6 * area);
    renumbered.Numbers.resize(n);
    for (size_t k = 0; k < n; ++k)
        renumbered.Numbers[k] = catalog.Number(order[k]);
    std::vector<int32_t> numberOf(n);
    for (size_t k = 0; k < n; ++k)
        numberOf[size_t(order[k])] = int32_t(k);
    for (int32_t& c : renumbered.ClassOf)
        c = numberOf[size_t(c)];
    return renumbered;
}

}  // namespace quarvel
