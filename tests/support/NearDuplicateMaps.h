#pragma once

// Made-up maps whose tiles come in families of near-duplicates, as real art
// has them: each base tile is drawn from 4 to 6 colours in flat areas with a
// little texture, and each family member differs from its base in 1 to
// MaxChanges pixels. Shared by the tests and the benchmark.

#include "imaging/TIndexedImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace quarvel::test {

struct NearMapRecipe {
    int32_t Width = 64;
    int32_t Height = 64;
    int32_t TileSize = 8;
    int32_t Bases = 10;
    int32_t Distinct = 40;  // distinct tiles wanted (bases included), at most the cells
    int32_t MaxChanges = 12;
    uint64_t Seed = 1;
};

// Raw engine output only, so the maps are the same with every standard library.
class Dice {
public:
    explicit Dice(uint64_t seed) : engine_(seed) {}
    uint64_t Below(uint64_t bound) { return bound == 0 ? 0 : engine_() % bound; }
    double Unit() { return double(engine_() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::mt19937_64 engine_;
};

// 64 colours spread over the RGB cube, distinct, then white; the rest black.
inline PaletteColors NearMapPalette() {
    PaletteColors palette{};
    for (int32_t i = 0; i < 64; ++i)
        palette[size_t(i)] = Rgb{uint8_t((i & 3) * 85), uint8_t(((i >> 2) & 3) * 85), uint8_t(((i >> 4) & 3) * 85)};
    palette[64] = Rgb{255, 255, 255};
    return palette;
}

using Tile = std::vector<uint8_t>;

inline Tile MakeBase(int32_t size, Dice& dice, std::vector<uint8_t>& colors) {
    colors.clear();
    const size_t count = 4 + size_t(dice.Below(3));
    while (colors.size() < count) {
        const uint8_t c = uint8_t(dice.Below(64));
        if (std::find(colors.begin(), colors.end(), c) == colors.end())
            colors.push_back(c);
    }
    // Flat areas: each pixel takes the colour of the nearest of a few seeds.
    struct Seed {
        int32_t X, Y;
        uint8_t Color;
    };
    std::vector<Seed> seeds;
    for (size_t i = 0; i < 3 + dice.Below(3); ++i)
        seeds.push_back({int32_t(dice.Below(uint64_t(size))), int32_t(dice.Below(uint64_t(size))),
                         colors[size_t(dice.Below(colors.size()))]});
    Tile tile(size_t(size) * size_t(size));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            int32_t best = 1 << 30;
            uint8_t color = colors[0];
            for (const Seed& s : seeds) {
                const int32_t d = (s.X - x) * (s.X - x) + (s.Y - y) * (s.Y - y);
                if (d < best) {
                    best = d;
                    color = s.Color;
                }
            }
            // A little texture.
            if (dice.Below(12) == 0)
                color = colors[size_t(dice.Below(colors.size()))];
            tile[size_t(y) * size_t(size) + size_t(x)] = color;
        }
    return tile;
}

inline Tile MakeVariant(const Tile& base, const std::vector<uint8_t>& colors, int32_t maxChanges, Dice& dice) {
    Tile tile = base;
    const size_t changes = 1 + size_t(dice.Below(uint64_t(maxChanges)));
    std::set<size_t> positions;
    while (positions.size() < changes)
        positions.insert(size_t(dice.Below(tile.size())));
    for (size_t p : positions) {
        uint8_t color = tile[p];
        while (color == tile[p])
            color = colors[size_t(dice.Below(colors.size()))];
        tile[p] = color;
    }
    return tile;
}

inline std::vector<Tile> MakeFamilies(const NearMapRecipe& recipe, Dice& dice) {
    std::set<Tile> seen;
    std::vector<Tile> tiles;
    std::vector<Tile> bases;
    std::vector<std::vector<uint8_t>> baseColors;
    std::vector<uint8_t> colors;
    while (int32_t(bases.size()) < recipe.Bases) {
        Tile base = MakeBase(recipe.TileSize, dice, colors);
        if (!seen.insert(base).second)
            continue;
        bases.push_back(base);
        baseColors.push_back(colors);
        tiles.push_back(base);
    }
    while (int32_t(tiles.size()) < recipe.Distinct) {
        const size_t b = size_t(dice.Below(bases.size()));
        Tile variant = MakeVariant(bases[b], baseColors[b], recipe.MaxChanges, dice);
        if (seen.insert(variant).second)
            tiles.push_back(std::move(variant));
    }
    return tiles;
}

// Every tile once, then a bias towards the first tiles for the other cells,
// shuffled into place.
inline TIndexedImage MakeNearMap(const NearMapRecipe& recipe) {
    Dice dice(recipe.Seed);
    const std::vector<Tile> tiles = MakeFamilies(recipe, dice);
    const int32_t size = recipe.TileSize;
    const int32_t cellsX = recipe.Width / size;
    const int32_t cellsY = recipe.Height / size;
    const size_t cellCount = size_t(cellsX) * size_t(cellsY);
    std::vector<int32_t> cells(cellCount);
    for (size_t i = 0; i < cellCount; ++i) {
        const double u = dice.Unit();
        cells[i] = i < tiles.size() ? int32_t(i) : int32_t(double(tiles.size()) * u * u * u);
    }
    for (size_t i = cellCount; i > 1; --i)
        std::swap(cells[i - 1], cells[size_t(dice.Below(i))]);
    TIndexedImage map;
    map.Resize(recipe.Width, recipe.Height);
    map.WritePalette(NearMapPalette());
    std::memset(map.Pixels(), 64, size_t(recipe.Width) * size_t(recipe.Height));
    for (int32_t row = 0; row < cellsY; ++row)
        for (int32_t column = 0; column < cellsX; ++column) {
            const Tile& tile = tiles[size_t(cells[size_t(row) * size_t(cellsX) + size_t(column)])];
            for (int32_t y = 0; y < size; ++y)
                std::memcpy(map.PixelRow(row * size + y) + size_t(column) * size_t(size),
                            tile.data() + size_t(y) * size_t(size), size_t(size));
        }
    return map;
}

// A square map of `cells` x `cells` tiles drawn by the recipe above.
inline TIndexedImage SquareNearMap(int32_t tileSize, int32_t cells, int32_t bases, int32_t distinct, uint64_t seed,
                                   int32_t maxChanges = 12) {
    NearMapRecipe recipe;
    recipe.TileSize = tileSize;
    recipe.Width = cells * tileSize;
    recipe.Height = cells * tileSize;
    recipe.Bases = bases;
    recipe.Distinct = distinct;
    recipe.MaxChanges = maxChanges;
    recipe.Seed = seed;
    return MakeNearMap(recipe);
}

}  // namespace quarvel::test
