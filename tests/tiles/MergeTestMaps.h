#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/EditingState.h"
#include "tiles/TileCatalog.h"

#include <cstring>
#include <ostream>
#include <vector>

namespace quarvel::test {

// A map cut and ordered as the editor loads it, with the catalog of its tiles.
struct LoadedMap {
    TIndexedImage Map;
    EditingState State;
    TileCatalog Catalog;
};

inline LoadedMap LoadForMerging(TIndexedImage map, int32_t tileSize, const CatalogOptions& options = {}) {
    LoadedMap loaded;
    loaded.Map = std::move(map);
    SetStartDefaults(loaded.State);
    loaded.State.TileSize = tileSize;
    SliceMap(loaded.State, loaded.Map);
    SortTilesByUse(loaded.State);
    loaded.Catalog = MakeTileCatalog(loaded.State, loaded.Map.Palette(), options);
    return loaded;
}

// One case of a plan checked against the k-medoids reference: a near-duplicate
// map of the given tile size and seed, planned down to the budget.
struct PamCase {
    const char* Name;
    int32_t TileSize;
    int32_t Budget;
    uint64_t Seed;
};

inline void PrintTo(const PamCase& c, std::ostream* os) { *os << c.Name; }

// The colour measure alone, for the answers worked out by hand below.
inline CatalogOptions ColorOnly() {
    CatalogOptions options;
    options.Measure = DamageMeasure::Color;
    return options;
}

// The hand-made map whose answers are known (under the colour measure): 8 x 8 tiles in two rows of four,
//   A A A B
//   C D E E
// A: blue with a red bar in column 0 and a 2 x 2 green square at (5..6, 1..2);
// B: A with its bottom bar pixel dark red (one pixel away);
// C: A with its green drawn through entry 5, which has entry 3's colour;
// D: A flipped left to right; E: all white.
// Ordered by use: A = 0 (3 cells), E = 1 (2), B = 2, C = 3, D = 4.
namespace hand {
constexpr uint8_t Red = 1, DarkRed = 2, Green = 3, Blue = 4, GreenTwin = 5, White = 6;
constexpr int32_t A = 0, E = 1, B = 2, C = 3, D = 4;

inline PaletteColors Palette() {
    PaletteColors palette{};
    palette[Red] = {255, 0, 0};
    palette[DarkRed] = {200, 0, 0};
    palette[Green] = {0, 200, 0};
    palette[Blue] = {0, 0, 255};
    palette[GreenTwin] = {0, 200, 0};
    palette[White] = {255, 255, 255};
    return palette;
}

inline std::vector<uint8_t> TileA() {
    std::vector<uint8_t> tile(64, Blue);
    for (int y = 0; y < 8; ++y)
        tile[size_t(y * 8)] = Red;
    for (int y = 1; y <= 2; ++y)
        for (int x = 5; x <= 6; ++x)
            tile[size_t(y * 8 + x)] = Green;
    return tile;
}

inline std::vector<uint8_t> Letter(char letter) {
    std::vector<uint8_t> tile = TileA();
    if (letter == 'B')
        tile[7 * 8] = DarkRed;
    if (letter == 'C')
        for (uint8_t& p : tile)
            p = p == Green ? GreenTwin : p;
    if (letter == 'D') {
        const std::vector<uint8_t> a = tile;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile[size_t(y * 8 + x)] = a[size_t(y * 8 + 7 - x)];
    }
    if (letter == 'E')
        tile.assign(64, White);
    return tile;
}

inline TIndexedImage Map() {
    const char* rows[] = {"AAAB", "CDEE"};
    TIndexedImage map;
    map.Resize(32, 16);
    map.WritePalette(Palette());
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            const std::vector<uint8_t> tile = Letter(rows[row][column]);
            for (int y = 0; y < 8; ++y)
                std::memcpy(map.PixelRow(row * 8 + y) + column * 8, tile.data() + y * 8, 8);
        }
    return map;
}
}  // namespace hand

}  // namespace quarvel::test
