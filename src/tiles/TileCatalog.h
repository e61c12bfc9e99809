#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/ColorDistance.h"
#include "tiles/FlipClasses.h"
#include "tiles/EditingState.h"
#include "tiles/TileMeasure.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace quarvel {

// Column and row of a cell of the grid.
struct CellPosition {
    int32_t Column = 0;
    int32_t Row = 0;
    friend bool operator==(const CellPosition& a, const CellPosition& b) {
        return a.Column == b.Column && a.Row == b.Row;
    }
};

// What lies across the borders of every cell of each tile, for the shape
// measure's seams. Per tile and border pair (4 x TileSize: the top row, the
// bottom row, the left column, the right column, each in order), the colours
// met across that border in the cells of the tile, with their counts, each
// entry (entry << 24) | cells. Each tile's are one block, Entries[Start[t]]
// to Entries[Start[t + 1]], so that a price reads one stretch of memory: it
// opens with 4 x TileSize + 1 offsets of 16 bits (two to a word, the lower
// half first) from the block's start, where each pair's entries begin and
// the last ones end. A pair meets at most 256 entries, so a block fits
// 16-bit offsets for tiles up to 32 pixels.
// It depends only on the cut (and on whether flips count once), not on the
// measure, the palette or the rules, so catalogs of one cut may share it.
struct SeamContext {
    std::vector<uint32_t> Start;
    std::vector<uint32_t> Entries;
};

// The distinct tiles of a map as the merge assistant sees them: a copy of
// their pixels, how many cells use each, where each is first used (row-major
// scan), the colour distances of the map's palette, and what the chosen
// damage measure and the user's rules need. Built once from a cut and ordered
// state; every later question (candidates, plans, reports) reads only this,
// so the editor may go on changing its state meanwhile.
struct TileCatalog {
    int32_t TileSize = 0;
    int32_t TileCount = 0;
    int32_t TileArea = 0;  // pixels per tile
    std::vector<uint8_t> Pixels;     // TileCount tiles back to back, in the store's layout
    std::vector<int64_t> Uses;       // cells per tile
    std::vector<CellPosition> FirstCell;
    ColorDistanceTable Distances;
    PaletteColors Palette{};

    DamageMeasure Measure = DamageMeasure::Color;
    // What a changed pixel costs: Distances under Color; under Shape the same
    // but at least 1 between different entries, so palette twins no longer
    // merge for free.
    ColorDistanceTable PixelCosts;
    std::vector<uint8_t> Kept;       // per tile: 1 where no merge may take it away
    int32_t KeptCount = 0;
    int32_t Transparent = -1;        // the entry no merge may add or remove, or -1
    std::vector<uint64_t> TransparentMasks;  // per tile MaskWords: where the entry lies
    int32_t MaskWords = 0;

    // Shape only. Per tile 2 x TileArea contrasts: each pixel's colour
    // distance to its right neighbour, then to the one below (0 at the edge),
    // as the edge term counts them (EdgeContrast).
    std::vector<uint16_t> Contrast;
    std::vector<int64_t> Detail;     // per tile: the sum of DetailContrast over its pairs
    // Shape only: the seam context of the cut, shared with other catalogs
    // of the same cut.
    std::shared_ptr<const SeamContext> Seams;

    // With flips (CatalogOptions::Flips) the catalog's tiles are the classes
    // of tiles equal up to a flip, each held as its representative: Uses
    // counts the cells of the whole class, FirstCell is the representative's,
    // and the seams above are those of every cell of the class seen in the
    // representative's frame (a cell that draws it mirrored has its borders
    // and its neighbours mirrored with it). The measure then lets a tile
    // become any orientation of another (see TileMeasure), so the same
    // planner and candidate search count and price classes.
    bool Flips = false;
    std::vector<int32_t> ClassTiles;          // per class: the representative's number in the state
    std::vector<int32_t> ClassOf;             // per tile of the state: its class
    std::vector<Orientation> FromRepresentative;  // per tile of the state, as FlipClasses
    std::vector<uint8_t> FlippedPixels;       // per tile 3 x TileArea: mirrored horizontally, vertically, both
    std::vector<uint16_t> FlippedContrast;    // Shape only: per tile 3 x 2 x TileArea, as Contrast

    const uint8_t* Tile(int32_t tile) const { return Pixels.data() + size_t(tile) * size_t(TileArea); }
    // The tile drawn in `how`: its own pixels for AsIs (the only orientation
    // a catalog without flips holds).
    const uint8_t* Tile(int32_t tile, Orientation how) const {
        return how == Orientation::AsIs
                   ? Tile(tile)
                   : FlippedPixels.data() + (size_t(tile) * 3 + size_t(how) - 1) * size_t(TileArea);
    }
    // The contrasts (as Contrast) of the tile drawn in `how`; Shape only.
    const uint16_t* Contrasts(int32_t tile, Orientation how) const {
        const size_t length = size_t(TileArea) * 2;
        return how == Orientation::AsIs ? Contrast.data() + size_t(tile) * length
                                        : FlippedContrast.data() + (size_t(tile) * 3 + size_t(how) - 1) * length;
    }
    // The number in the state of catalog tile `tile`: itself without flips,
    // its class's representative with them.
    int32_t StateTile(int32_t tile) const { return Flips ? ClassTiles[size_t(tile)] : tile; }
    // Where the catalog was renumbered (RenumberedCatalog): per tile its
    // number in the catalog it came from, by which ties between tiles still
    // fall and its seams are found. Empty otherwise.
    std::vector<int32_t> Numbers;
    int32_t Number(int32_t tile) const { return Numbers.empty() ? tile : Numbers[size_t(tile)]; }

    // The block of a tile's seam entries, up to SeamBlockEnd(tile).
    const uint32_t* SeamBlock(int32_t tile) const {
        return Seams->Entries.data() + Seams->Start[size_t(Number(tile))];
    }
    const uint32_t* SeamBlockEnd(int32_t tile) const {
        return Seams->Entries.data() + Seams->Start[size_t(Number(tile)) + 1];
    }

    bool IsKept(int32_t tile) const { return !Kept.empty() && Kept[size_t(tile)] != 0; }
};

// What a catalog is built for: the measure, the tiles the user keeps (numbers
// in the state; those beyond the used tiles are ignored) and the transparent
// entry (-1: none).
struct CatalogOptions {
    DamageMeasure Measure = DamageMeasure::Shape;
    std::vector<int32_t> Kept;
    int32_t Transparent = -1;
    // Tiles that differ only by a flip count once (see TileCatalog::Flips); a
    // class is kept when any of its tiles is.
    bool Flips = false;
    // The seams of an earlier catalog of this same state with the same
    // Flips, to share instead of finding them again (a fraction of a second
    // on the largest maps). Ignored when its size does not fit the state.
    std::shared_ptr<const SeamContext> Seams;
};

// Copies the used tiles of `state` (cut, normally ordered by use) with the
// colours of `palette`. Linear in cells and tile pixels (times the border
// pixels under Shape); with flips four times the pixels are held.
TileCatalog MakeTileCatalog(const EditingState& state, const PaletteColors& palette, const CatalogOptions& options = {});

// The same catalog with its tiles numbered anew: tile k of the result is
// tile order[k] of `catalog` (order holds each number once). Planners on big
// maps read tiles found near each other one after another; numbered so that
// those lie side by side, they find them still in the cache. Linear in the
// catalog's size.
TileCatalog RenumberedCatalog(const TileCatalog& catalog, const std::vector<int32_t>& order);

// Where each tile 0..TileCount-1 is first used, scanning the grid row by row;
// {-1, -1} for a tile no cell uses. Plans name tiles by number and this cell.
// Linear in the grid.
std::vector<CellPosition> FirstCells(const EditingState& state);

// The distinct tiles the cells of a rectangle use (`columns` x `rows` cells
// from column `column`, row `row`), ascending; the part outside the grid is
// ignored. Linear in the rectangle's cells.
std::vector<int32_t> TilesUsedInCells(const EditingState& state, int32_t column, int32_t row, int32_t columns,
                                      int32_t rows);

// Positions where the eight bytes at `a` and at `b` differ.
inline int32_t CountDifferingBytes8(const uint8_t* a, const uint8_t* b) {
    uint64_t wa, wb;
    std::memcpy(&wa, a, 8);
    std::memcpy(&wb, b, 8);
    // One bit per differing byte, gathered into the low bit of each byte,
    // then summed into the top byte by a multiply: the baseline x86-64 has
    // no popcount instruction, and the library's costs a call.
    uint64_t x = wa ^ wb;
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    return int32_t(((x & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
}

// Positions where tiles `a` and `b` (`area` bytes each) differ.
inline int32_t CountDifferingPixels(const uint8_t* a, const uint8_t* b, int32_t area) {
    int32_t count = 0;
    int32_t i = 0;
    for (; i + 8 <= area; i += 8)
        count += CountDifferingBytes8(a + i, b + i);
    for (; i < area; ++i)
        count += a[i] != b[i];
    return count;
}

// The perceptual change between two tiles: the sum of the colour distances
// at the positions where they differ.
inline int64_t TileError(const ColorDistanceTable& distances, const uint8_t* a, const uint8_t* b, int32_t area) {
    int64_t sum = 0;
    for (int32_t i = 0; i < area; ++i)
        sum += distances(a[i], b[i]);
    return sum;
}

// The same, but gives up as soon as the sum exceeds `bound` and then returns
// some value above it: cheap for the many pairs that are far apart.
inline int64_t TileErrorUpTo(const ColorDistanceTable& distances, const uint8_t* a, const uint8_t* b, int32_t area,
                             int64_t bound) {
    int64_t sum = 0;
    for (int32_t i = 0; i < area; i += 8) {
        const int32_t end = i + 8 < area ? i + 8 : area;
        for (int32_t j = i; j < end; ++j)
            sum += distances(a[j], b[j]);
        if (sum > bound)
            return sum;
    }
    return sum;
}

}  // namespace quarvel
