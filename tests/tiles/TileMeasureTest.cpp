#include "tiles/MergeTestMaps.h"

#include "tiles/TileMeasure.h"

#include "support/NearDuplicateMaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace quarvel::test {
namespace {

// Small maps drawn as text: each tile is eight rows of eight characters, each
// character a palette entry named in `inks`; the map is rows of tile names.
struct DrawnMap {
    PaletteColors Palette{};
    std::map<char, uint8_t> Inks;
    std::map<char, std::vector<std::string>> Tiles;

    TIndexedImage Draw(const std::vector<std::string>& rows) const {
        TIndexedImage map;
        map.Resize(int32_t(rows[0].size()) * 8, int32_t(rows.size()) * 8);
        map.WritePalette(Palette);
        for (size_t row = 0; row < rows.size(); ++row)
            for (size_t column = 0; column < rows[row].size(); ++column) {
                const std::vector<std::string>& tile = Tiles.at(rows[row][column]);
                for (int32_t y = 0; y < 8; ++y)
                    for (int32_t x = 0; x < 8; ++x)
                        map.PixelRow(int32_t(row) * 8 + y)[column * 8 + size_t(x)] = Inks.at(tile[size_t(y)][size_t(x)]);
            }
        return map;
    }
};

// A drawn map of two inks, '.' and '#', whose tile ' ' is all '.'.
DrawnMap TwoInks(Rgb dot, Rgb hash) {
    DrawnMap drawn;
    drawn.Palette[0] = dot;
    drawn.Palette[1] = hash;
    drawn.Inks = {{'.', 0}, {'#', 1}};
    drawn.Tiles[' '] = std::vector<std::string>(8, "........");
    return drawn;
}

// The number a tile got in a map loaded for merging: the tile whose first
// cell is at `column`, `row`.
int32_t TileAt(const LoadedMap& loaded, int32_t column, int32_t row) {
    return loaded.State.TileMap[size_t(row) * size_t(loaded.State.MapTilesX) + size_t(column)];
}

// Both measures' view of merging the tile at cell (fromColumn, 0) into the tile
// at cell (toColumn, 0) of the drawn map.
struct Priced {
    int64_t Color = 0;
    int64_t Shape = 0;
};

Priced Price(const DrawnMap& drawn, const std::vector<std::string>& rows, int32_t fromColumn, int32_t toColumn) {
    Priced priced;
    for (DamageMeasure measure : {DamageMeasure::Color, DamageMeasure::Shape}) {
        CatalogOptions options;
        options.Measure = measure;
        const LoadedMap loaded = LoadForMerging(drawn.Draw(rows), 8, options);
        const int64_t damage =
            MergeDamage(loaded.Catalog, TileAt(loaded, fromColumn, 0), TileAt(loaded, toColumn, 0));
        (measure == DamageMeasure::Color ? priced.Color : priced.Shape) = damage;
    }
    return priced;
}

TEST(TileMeasure, ALetterChangedIntoAnotherCostsMoreThanATextureSwapOfAsManyPixels) {
    DrawnMap drawn = TwoInks({40, 40, 60}, {230, 230, 200});
    drawn.Tiles['E'] = {"........", ".#####..", ".#......", ".####...", ".#......", ".#####..", "........", "........"};
    drawn.Tiles['F'] = {"........", ".#####..", ".#......", ".####...", ".#......", ".#......", "........", "........"};
    drawn.Tiles['S'] = {"........", "....#...", ".......#", "..#.....", "......#.", ".#......", ".....#..", "........"};
    drawn.Tiles['T'] = {"........", "........", "...#...#", "........", "......#.", ".#......", ".....#..", "..#....."};
    // Each tile alone, apart from the others, so no seam takes part.
    const std::vector<std::string> letters{"E.F"}, textures{"S.T"};
    drawn.Tiles['.'] = std::vector<std::string>(8, "........");

    const Priced letter = Price(drawn, letters, 0, 2);
    const Priced texture = Price(drawn, textures, 0, 2);

    // Four pixels of the same two colours change in both.
    EXPECT_EQ(letter.Color, texture.Color);
    EXPECT_GT(letter.Shape, texture.Shape);
}

TEST(TileMeasure, AnOutlineMovedByOnePixelCostsMoreThanAFlatTileOneShadeOff) {
    DrawnMap drawn;
    drawn.Palette[0] = {150, 110, 70};
    drawn.Palette[1] = {60, 40, 20};
    drawn.Palette[2] = {185, 136, 88};
    drawn.Palette[3] = {0, 0, 0};
    drawn.Inks = {{'.', 0}, {'#', 1}, {'+', 2}, {' ', 3}};
    drawn.Tiles['A'] = std::vector<std::string>(8, "...#....");
    drawn.Tiles['B'] = std::vector<std::string>(8, "....#...");
    drawn.Tiles['P'] = std::vector<std::string>(8, "........");
    drawn.Tiles['Q'] = std::vector<std::string>(8, "++++++++");
    drawn.Tiles[' '] = std::vector<std::string>(8, "        ");

    const Priced outline = Price(drawn, {"A B"}, 0, 2);
    const Priced flat = Price(drawn, {"P Q"}, 0, 2);

    // By colour alone the shade costs more: the fault this measure mends.
    EXPECT_LT(outline.Color, flat.Color);
    EXPECT_GT(outline.Shape, flat.Shape);
}

TEST(TileMeasure, ADitherMadeDenserCostsLessThanAnOutlineMovedByAsManyPixels) {
    DrawnMap drawn = TwoInks({99, 99, 99}, {152, 152, 152});
    drawn.Tiles['D'] = {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"};
    drawn.Tiles['E'] = {"########", ".#.#.#.#", "########", ".#.#.#.#", "########", ".#.#.#.#", "########", ".#.#.#.#"};
    drawn.Tiles['A'] = std::vector<std::string>(8, "...#....");
    drawn.Tiles['B'] = std::vector<std::string>(8, "....#...");

    // The merged tile last in its row, so that its neighbour on the left
    // sees the same column before and after and no seam takes part.
    const Priced dither = Price(drawn, {"E D"}, 2, 0);
    const Priced outline = Price(drawn, {"B A"}, 2, 0);

    // Sixteen pixels of the same two colours change in both. Every pair of a
    // dither has a pair of as much contrast beside it, but with its sides
    // swapped: no line runs through it, so a denser dither breaks no line.
    EXPECT_EQ(dither.Color, outline.Color);
    EXPECT_GT(outline.Shape, dither.Shape);
}

TEST(TileMeasure, AMergeThatCreatesASeamCostsMoreThanTheSameWhereTheNeighboursHideIt) {
    DrawnMap drawn;
    drawn.Palette[0] = {40, 80, 200};   // water
    drawn.Palette[1] = {60, 160, 60};   // land
    drawn.Palette[2] = {0, 0, 0};       // outline, far from both
    drawn.Palette[3] = {70, 110, 220};  // a glint on the water
    drawn.Inks = {{'~', 0}, {'l', 1}, {' ', 2}, {'w', 3}};
    // W's right column becomes land in L.
    drawn.Tiles['W'] = std::vector<std::string>(8, "~~~~~~~~");
    drawn.Tiles['L'] = std::vector<std::string>(8, "~~~~~~~l");
    drawn.Tiles['S'] = std::vector<std::string>(8, "~~~~~~~~");  // more water beside it
    drawn.Tiles[' '] = std::vector<std::string>(8, "        ");
    drawn.Tiles['O'] = std::vector<std::string>(8, "        ");
    drawn.Tiles['~'] = {"~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~w~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~"};

    // Water continues past W's right border in the first map, a black outline
    // follows it in the second; L stands apart in both.
    const Priced seam = Price(drawn, {"W~ L"}, 0, 3);
    const Priced hidden = Price(drawn, {"WO L"}, 0, 3);

    EXPECT_EQ(seam.Color, hidden.Color);
    EXPECT_GT(seam.Shape, hidden.Shape);
}

TEST(TileMeasure, PaletteTwinsNoLongerMergeForFreeAndNeverAcrossTheTransparentEntry) {
    DrawnMap drawn;
    drawn.Palette[0] = {0, 0, 0};
    drawn.Palette[200] = {0, 0, 0};
    drawn.Palette[1] = {200, 200, 200};
    drawn.Inks = {{'.', 0}, {',', 200}, {'#', 1}};
    drawn.Tiles['A'] = {"........", "..##....", "..##....", "........", "........", "........", "........", "........"};
    drawn.Tiles['B'] = {",,,,,,,,", ",,##,,,,", ",,##,,,,", ",,,,,,,,", ",,,,,,,,", ",,,,,,,,", ",,,,,,,,", ",,,,,,,,"};

    const Priced twins = Price(drawn, {"AB"}, 0, 1);
    CatalogOptions transparent;
    transparent.Transparent = 0;
    const LoadedMap loaded = LoadForMerging(drawn.Draw({"AB"}), 8, transparent);

    EXPECT_EQ(twins.Color, 0);
    EXPECT_GT(twins.Shape, 0);
    EXPECT_FALSE(MayMerge(loaded.Catalog, TileAt(loaded, 0, 0), TileAt(loaded, 1, 0)));
    EXPECT_EQ(MergeDamage(loaded.Catalog, TileAt(loaded, 0, 0), TileAt(loaded, 1, 0)), ForbiddenDamage);
}

TEST(TileMeasure, DamageIsTheSumOverTheMergedCells) {
    // The same tile in three places with different neighbours: the whole
    // tile's damage is the sum of what each cell would cost alone.
    DrawnMap drawn;
    drawn.Palette[0] = {40, 80, 200};
    drawn.Palette[1] = {60, 160, 60};
    drawn.Palette[2] = {0, 0, 0};
    drawn.Inks = {{'~', 0}, {'l', 1}, {' ', 2}};
    drawn.Tiles['W'] = {"~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "l~~~~~~l"};
    drawn.Tiles['L'] = {"~~~~~~~l", "~~~~~~~l", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~l", "l~~~~~~l"};
    drawn.Tiles['~'] = std::vector<std::string>(8, "~~~~~~~~");
    drawn.Tiles[' '] = std::vector<std::string>(8, "        ");
    drawn.Tiles['G'] = std::vector<std::string>(8, "llllllll");
    const auto damage = [&](const std::vector<std::string>& rows) {
        const LoadedMap loaded = LoadForMerging(drawn.Draw(rows), 8);
        int32_t w = -1, l = -1;
        for (int32_t row = 0; row < int32_t(rows.size()); ++row)
            for (int32_t column = 0; column < int32_t(rows[0].size()); ++column) {
                if (rows[size_t(row)][size_t(column)] == 'W')
                    w = TileAt(loaded, column, row);
                if (rows[size_t(row)][size_t(column)] == 'L')
                    l = TileAt(loaded, column, row);
            }
        return MergeDamage(loaded.Catalog, w, l);
    };

    const int64_t all = damage({"~W~  L", "      ", " W G  ", "      ", "GWG   "});
    const int64_t first = damage({"~W~  L", "      ", "      ", "      ", "      "});
    const int64_t second = damage({"     L", "      ", " W G  ", "      ", "      "});
    const int64_t third = damage({"     L", "      ", "      ", "      ", "GWG   "});

    EXPECT_EQ(all, first + second + third);
}

// The cell error read the long way, every pixel and every stored contrast:
// the detail change, the pixels' costs, the contrasts' changes (each in full).
int64_t CellErrorInFull(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s, how);
    int64_t sum = std::abs(catalog.Detail[size_t(t)] - catalog.Detail[size_t(s)]);
    for (int32_t i = 0; i < catalog.TileArea; ++i)
        sum += catalog.PixelCosts(a[i], b[i]);
    const uint16_t* x = catalog.Contrasts(t, Orientation::AsIs);
    const uint16_t* y = catalog.Contrasts(s, how);
    for (int32_t i = 0; i < 2 * catalog.TileArea; ++i)
        sum += std::abs(int32_t(x[i]) - int32_t(y[i]));
    return sum;
}

// The cell error skips runs of equal pixels, sums the contrasts many at a
// time (with wider vectors where the processor has them) and stops past a
// bound: none of which may change an answer, on near-duplicates of both tile
// sizes in every orientation.
TEST(TileMeasure, CellErrorSkipsOnlyWhatCannotDiffer) {
    for (const int32_t size : {8, 16}) {
        CatalogOptions options;
        options.Flips = true;
        const LoadedMap loaded = LoadForMerging(SquareNearMap(size, 6, 3, 30, uint64_t(size), 6), size, options);
        const TileCatalog& catalog = loaded.Catalog;
        ASSERT_GT(catalog.TileCount, 10);
        for (int32_t t = 0; t < catalog.TileCount; ++t)
            for (int32_t s = 0; s < catalog.TileCount; ++s)
                for (int32_t way = 0; way < 4; ++way) {
                    const Orientation how = Orientation(way);
                    const int64_t full = CellErrorInFull(catalog, t, s, how);
                    ASSERT_EQ(CellErrorAs(catalog, t, s, how), full) << size << " px, " << t << " into " << s;
                }
        for (int32_t t = 0; t < catalog.TileCount; ++t)
            for (int32_t s = 0; s < catalog.TileCount; ++s) {
                const int64_t least = CellError(catalog, t, s);
                EXPECT_EQ(CellErrorUpTo(catalog, t, s, least), least);
                if (least > 0) {
                    EXPECT_GT(CellErrorUpTo(catalog, t, s, least - 1), least - 1);
                }
            }
    }
}

}  // namespace
}  // namespace quarvel::test
