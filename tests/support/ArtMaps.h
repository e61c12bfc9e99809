#pragma once

// Made-up maps drawn like game art, not cut into tiles first: text in a
// small pixel font, a town of outlined buildings on textured grass with a
// coast, a night sky of sparse stars over a skyline, a dusk landscape shaded
// by ordered dithering, and a platform game's screen. What is drawn does
// not follow the tile grid, so the tiles are many and mostly distinct, as in
// real pictures. Shared by the tests, the benchmark and the figures tool.

#include "imaging/TIndexedImage.h"
#include "support/NearDuplicateMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::artmaps {

enum Ink : uint8_t {
    Sky = 0, Star, StarBlue, StarRed, Panel, PanelDark, Letter, Grass, GrassDark, GrassLight, Road, Wall, WallDark,
    Roof, RoofDark, Outline, Water, WaterLight, Sand, Window, Skyline, Count
};

// The palette that starts with `colors`, black after them.
template <size_t N>
PaletteColors PaletteOf(const Rgb (&colors)[N]) {
    PaletteColors palette{};
    std::copy(colors, colors + N, palette.begin());
    return palette;
}

inline PaletteColors ArtPalette() {
    const Rgb colors[Count] = {
        {12, 14, 40},    {250, 250, 235}, {170, 200, 255}, {255, 170, 150}, {40, 60, 110}, {30, 44, 86},
        {245, 240, 200}, {70, 140, 60},   {52, 112, 46},   {96, 168, 76},   {150, 130, 100}, {200, 180, 150},
        {160, 140, 112}, {170, 60, 50},   {130, 40, 36},   {30, 24, 20},    {40, 90, 180},   {80, 130, 210},
        {220, 200, 140}, {250, 220, 110}, {24, 24, 36}};
    return PaletteOf(colors);
}

// A 5 x 7 pixel font for the capitals and digits the text map writes.
inline const char* Glyph(char c) {
    switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'C': return " ### #   ##    #    #    #   # ### ";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'F': return "######    #    #### #    #    #    ";
    case 'G': return " ### #   ##    # ####   ##   # ### ";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'I': return " ###   #    #    #    #    #   ### ";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### ### # ##   ##   ##   ##   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'Q': return " ### #   ##   ##   ## # ##  #  ## #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " ### #   ##     ###     ##   # ### ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V': return "#   ##   ##   ##   ##   # # #   # ";
    case 'W': return "#   ##   ##   ## # ## # ### ###   #";
    case 'X': return "#   ##   # # #   #   # # #   ##   #";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    case '0': return " ### #   ##  ### # ###  ##   # ### ";
    case '1': return "  #   ##    #    #    #    #   ### ";
    case '2': return " ### #   #    #  ##  #    #    #####";
    case '3': return " ### #   #    #  ##     ##   # ### ";
    case '5': return "######    ####     #    ##   # ### ";
    case '7': return "#####    #   #   #   #    #    #    ";
    case '9': return " ### #   ##   # ####    #   #  ##  ";
    default: return nullptr;
    }
}

class Canvas {
public:
    Canvas(int32_t width, int32_t height, uint8_t fill, const PaletteColors& palette = ArtPalette()) {
        map_.Resize(width, height);
        map_.WritePalette(palette);
        for (int32_t y = 0; y < height; ++y)
            std::fill(map_.PixelRow(y), map_.PixelRow(y) + width, fill);
    }

    void Set(int32_t x, int32_t y, uint8_t ink) {
        if (x >= 0 && y >= 0 && x < map_.Width() && y < map_.Height())
            map_.PixelRow(y)[x] = ink;
    }
    uint8_t At(int32_t x, int32_t y) const { return map_.PixelRow(y)[x]; }
    void Fill(int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t ink) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
                Set(x, y, ink);
    }
    // A filled rectangle with a one-pixel outline.
    void Box(int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t inside, uint8_t outline) {
        Fill(x0, y0, w, h, outline);
        Fill(x0 + 1, y0 + 1, w - 2, h - 2, inside);
    }
    void Text(int32_t x, int32_t y, const std::string& text, uint8_t ink) {
        for (char c : text) {
            if (const char* glyph = Glyph(c))
                for (int32_t i = 0; i < 35 && glyph[i] != '\0'; ++i)
                    if (glyph[i] == '#')
                        Set(x + i % 5, y + i / 5, ink);
            x += 6;
        }
    }
    int32_t Width() const { return map_.Width(); }
    int32_t Height() const { return map_.Height(); }
    TIndexedImage Take() { return std::move(map_); }

private:
    TIndexedImage map_;
};

// Panels of a game's screens full of text: lines of words at any pixel.
inline TIndexedImage TextMap(int32_t width, int32_t height, uint64_t seed) {
    test::Dice dice(seed);
    Canvas canvas(width, height, Panel);
    const char* words[] = {"SCORE", "LIVES", "LEVEL", "TIME", "PRESS", "START", "GAME", "OVER", "HIGH", "BONUS",
                           "ITEMS", "MAP", "QUEST", "POWER", "MAGIC", "GOLD", "WORLD", "EXIT", "SAVE", "LOAD"};
    for (int32_t y = 4; y + 9 < height; y += 11) {
        // Bands of darker panel behind some lines.
        if (dice.Below(3) == 0)
            canvas.Fill(0, y - 2, width, 11, PanelDark);
        int32_t x = 3 + int32_t(dice.Below(9));
        while (x + 40 < width) {
            std::string word = words[dice.Below(20)];
            if (dice.Below(2) == 0)
                word += std::to_string(dice.Below(1000));
            canvas.Text(x, y, word, Letter);
            x += int32_t(word.size()) * 6 + 6 + int32_t(dice.Below(8));
        }
    }
    return canvas.Take();
}

// Grass with scattered light and dark blades, a coast of water, roads and
// outlined buildings with roofs and windows, none aligned with the grid.
inline TIndexedImage TownMap(int32_t width, int32_t height, uint64_t seed, int32_t grassDetail = 6) {
    test::Dice dice(seed);
    Canvas canvas(width, height, Grass);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint64_t roll = dice.Below(100);
            if (roll < uint64_t(grassDetail))
                canvas.Set(x, y, roll % 2 ? GrassDark : GrassLight);
        }
    // A coast along the left side that wanders, sand then water.
    int32_t coast = width / 6;
    for (int32_t y = 0; y < height; ++y) {
        coast = std::clamp(coast + int32_t(dice.Below(3)) - 1, width / 10, width / 4);
        for (int32_t x = 0; x < coast; ++x)
            canvas.Set(x, y, x < coast - 3 ? ((x * 7 + y * 3) % 23 == 0 ? WaterLight : Water) : Sand);
    }
    // Roads: a few bands across.
    for (int32_t i = 0; i < height / 96 + 1; ++i) {
        const int32_t y = int32_t(dice.Below(uint64_t(height)));
        canvas.Fill(width / 4, y, width, 5, Road);
    }
    // Buildings: outlined walls, a darker roof band, windows.
    const int32_t count = width * height / 2600;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = 12 + int32_t(dice.Below(22));
        const int32_t h = 12 + int32_t(dice.Below(18));
        const int32_t x = width / 4 + int32_t(dice.Below(uint64_t(std::max(1, width - width / 4 - w))));
        const int32_t y = int32_t(dice.Below(uint64_t(std::max(1, height - h))));
        canvas.Box(x, y, w, h, dice.Below(2) ? Wall : WallDark, Outline);
        canvas.Box(x, y, w, h / 3 + 2, dice.Below(2) ? Roof : RoofDark, Outline);
        for (int32_t wy = y + h / 3 + 4; wy + 3 < y + h - 1; wy += 5)
            for (int32_t wx = x + 3; wx + 3 < x + w - 1; wx += 5)
                canvas.Box(wx, wy, 3, 3, Window, Outline);
    }
    return canvas.Take();
}

// A night sky with sparse stars of three colours over a dark skyline.
inline TIndexedImage NightMap(int32_t width, int32_t height, uint64_t seed) {
    test::Dice dice(seed);
    Canvas canvas(width, height, Sky);
    const int32_t stars = width * height / 160;
    for (int32_t i = 0; i < stars; ++i) {
        const uint64_t kind = dice.Below(10);
        canvas.Set(int32_t(dice.Below(uint64_t(width))), int32_t(dice.Below(uint64_t(height * 3 / 4))),
                   kind < 6 ? Star : kind < 8 ? StarBlue : StarRed);
    }
    int32_t top = height * 3 / 4;
    for (int32_t x = 0; x < width;) {
        const int32_t w = 6 + int32_t(dice.Below(20));
        top = std::clamp(height * 3 / 4 - int32_t(dice.Below(uint64_t(height / 6))), height / 2, height - 4);
        canvas.Fill(x, top, w, height - top, Skyline);
        for (int32_t wy = top + 3; wy + 2 < height; wy += 4)
            for (int32_t wx = x + 2; wx + 1 < x + w; wx += 3)
                if (dice.Below(3) == 0)
                    canvas.Set(wx, wy, Window);
        x += w;
    }
    return canvas.Take();
}

// Where a shade between two entries picks the lighter one, on a 4 x 4
// ordered (Bayer) pattern: `fraction` from 0 to 1 of the pixels.
inline bool DitherPicksUpper(int32_t x, int32_t y, double fraction) {
    static const int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return fraction * 16 > bayer[y & 3][x & 3] + 0.5;
}

// The entry of ramp `ramp` (entries from dark to light) for a shade from 0
// to ramp length - 1, dithered between its two nearest entries.
inline uint8_t Dithered(const std::vector<uint8_t>& ramp, double shade, int32_t x, int32_t y) {
    shade = std::clamp(shade, 0.0, double(ramp.size() - 1));
    const size_t low = std::min(size_t(shade), ramp.size() - 1);
    const size_t high = std::min(low + 1, ramp.size() - 1);
    return DitherPicksUpper(x, y, shade - double(low)) ? ramp[high] : ramp[low];
}

namespace dusk {

enum Ink : uint8_t {
    Sky0 = 0, Sky1, Sky2, Sky3, Sun, Ground0, Ground1, Ground2, Rock0, Rock1, Rock2, RockOutline, Count
};

inline PaletteColors Palette() {
    // Ramps as a pixel artist picks them: neighbouring shades a clear step apart.
    const Rgb colors[Count] = {{36, 34, 84},   {78, 52, 112},  {150, 72, 116}, {228, 120, 96}, {252, 220, 140},
                               {44, 58, 40},   {70, 92, 52},   {104, 124, 64}, {64, 56, 62},   {108, 96, 98},
                               {160, 148, 140}, {24, 18, 28}};
    return PaletteOf(colors);
}

// A dusk landscape shaded the way small palettes are: a sky glowing around a
// low sun in four shades, rolling ground darkening with depth in three and
// outlined boulders lit from the top left in three, each blended by ordered
// dithering, so most pixels there differ from a neighbour.
inline TIndexedImage DuskMap(int32_t width, int32_t height, uint64_t seed) {
    test::Dice dice(seed);
    Canvas canvas(width, height, Sky0, Palette());
    const std::vector<uint8_t> sky = {Sky0, Sky1, Sky2, Sky3};
    const std::vector<uint8_t> ground = {Ground0, Ground1, Ground2};
    const std::vector<uint8_t> rock = {Rock0, Rock1, Rock2};
    const double sunX = width * (0.3 + 0.4 * dice.Unit()), sunY = height * 0.55, sunRadius = height / 18.0;
    // The horizon rolls: a sum of two waves, away from the grid.
    const double phase = dice.Unit() * 6.28;
    const auto horizon = [&](int32_t x) {
        return height * 0.58 + height * 0.05 * std::sin(x * 0.021 + phase) + height * 0.025 * std::sin(x * 0.057);
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double top = horizon(x);
            if (y >= top) {
                // Lighter at the crest, darker towards the bottom of the map.
                const double depth = (y - top) / (height - top + 1);
                canvas.Set(x, y, Dithered(ground, 2.4 - 3.2 * depth, x, y));
                continue;
            }
            const double dx = (x - sunX) / width, dy = (y - sunY) / height;
            const double glow = 3.4 * (1 - std::sqrt(dx * dx * 1.6 + dy * dy * 3.2)) - 0.6 + 0.9 * (y / top);
            canvas.Set(x, y, std::hypot(x - sunX, y - sunY) < sunRadius ? uint8_t(Sun) : Dithered(sky, glow, x, y));
        }
    // Boulders on the ground: outlined, shaded as lit spheres.
    const int32_t boulders = width * height / 7000;
    for (int32_t i = 0; i < boulders; ++i) {
        const double rx = 8 + dice.Below(18), ry = rx * (0.55 + 0.3 * dice.Unit());
        const double cx = dice.Below(uint64_t(width));
        const double cy = horizon(int32_t(cx)) + ry * 0.4 + dice.Unit() * (height - horizon(int32_t(cx)) - ry);
        const double bump = 0.08 + 0.1 * dice.Unit(), lobes = 3 + dice.Below(3);
        const auto inside = [&](int32_t x, int32_t y) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            const double r = 1 + bump * std::sin(lobes * std::atan2(v, u) + cx);
            return u * u + v * v < r * r;
        };
        for (int32_t y = int32_t(cy - ry - 3); y <= int32_t(cy + ry + 3); ++y)
            for (int32_t x = int32_t(cx - rx - 3); x <= int32_t(cx + rx + 3); ++x) {
                if (!inside(x, y))
                    continue;
                if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) {
                    canvas.Set(x, y, RockOutline);
                    continue;
                }
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
                const double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
                const double light = std::max(0.0, -0.55 * u - 0.6 * v + 0.58 * z);
                canvas.Set(x, y, Dithered(rock, 0.2 + 2.2 * light, x, y));
            }
    }
    return canvas.Take();
}

}  // namespace dusk

namespace platform {

enum Ink : uint8_t {
    Sky = 0, Cloud, CloudEdge, Outline, OutlineSoft, Grass, GrassLight, Dirt, DirtDark, Brick, BrickDark, Mortar,
    Block, BlockLight, Skin, Shirt, Pants, Coin, Enemy, Eye, Count
};

inline PaletteColors Palette() {
    const Rgb colors[Count] = {
        {108, 172, 236}, {248, 248, 248}, {196, 220, 246}, {20, 16, 24},   {64, 94, 130},  {72, 168, 64},
        {128, 208, 88},  {150, 96, 56},   {112, 68, 40},   {176, 80, 56},  {140, 60, 44},  {204, 188, 164},
        {196, 140, 80},  {232, 188, 120}, {248, 192, 152}, {216, 40, 40},  {40, 72, 184},  {248, 208, 48},
        {136, 72, 152},  {255, 255, 255}};
    return PaletteOf(colors);
}

// Sprites drawn with letters: '.' is left as is, 'o' outline, the rest inks.
inline uint8_t SpriteInk(char c) {
    switch (c) {
    case 'o': return Outline;
    case 's': return Skin;
    case 'r': return Shirt;
    case 'b': return Pants;
    case 'c': return Coin;
    case 'e': return Enemy;
    case 'w': return Eye;
    default: return 255;
    }
}

inline const char* const* Hero() {
    static const char* rows[] = {"...oooooo...", "..orrrrrro..", ".orrrrrrrro.", ".ooosssoo...", "osossssssoo.",
                                 "osoosssssso.", ".ossssssso..", "..orrorroo..", ".orrrorrrro.", "orrrrrrrrrro",
                                 "osorbbbbrsso", "ossobbbbosso", "oobbbbbbbboo", ".obbbooobbo.", "ooooo..ooooo",
                                 "oooo....oooo", nullptr};
    return rows;
}

inline const char* const* Walker() {
    static const char* rows[] = {"....oooo....", "..oeeeeeeo..", ".oeeeeeeeeo.", "oewwoeeowweo", "oewooeeoowe.",
                                 "oeeeeeeeeeeo", ".oeeeeeeeeo.", "..oossssoo..", ".osssssssso.", "ooooo..ooooo",
                                 nullptr};
    return rows;
}

inline const char* const* CoinSprite() {
    static const char* rows[] = {".oooo.", "occcco", "occwco", "occwco", "occwco", "occcco", ".oooo.", nullptr};
    return rows;
}

// A platform game's screen: a flat sky with clouds, a castle wall of bricks
// and mortar, ground with a dark outline whose slopes are antialiased,
// floating outlined blocks, and outlined sprites (a hero, walkers, coins),
// all placed at any pixel.
inline TIndexedImage PlatformMap(int32_t width, int32_t height, uint64_t seed) {
    test::Dice dice(seed);
    Canvas canvas(width, height, Sky, Palette());
    // Clouds: unions of discs, with a soft edge below.
    for (int32_t i = 0; i < width * height / 20000 + 1; ++i) {
        const int32_t cx = int32_t(dice.Below(uint64_t(width))), cy = 8 + int32_t(dice.Below(uint64_t(height / 4)));
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t px = cx + k * 7 - 10, py = cy - (k == 1 || k == 2 ? 4 : 0), r = 6 + (k == 1 ? 2 : 0);
            for (int32_t y = py - r; y <= py + r; ++y)
                for (int32_t x = px - r; x <= px + r; ++x)
                    if ((x - px) * (x - px) + (y - py) * (y - py) <= r * r)
                        canvas.Set(x, y, y > cy + 2 ? CloudEdge : Cloud);
        }
    }
    // The castle wall: bricks of 10 x 5 with mortar, every other row offset,
    // started away from the grid; some bricks darker.
    const int32_t wallX = width * 5 / 8 + 3, wallY = height / 6 + 2;
    for (int32_t y = wallY; y < height; ++y)
        for (int32_t x = wallX; x < width; ++x) {
            const int32_t row = (y - wallY) / 5;
            const int32_t shifted = x - wallX + (row % 2) * 5;
            const bool mortar = (y - wallY) % 5 == 4 || shifted % 10 == 9;
            const uint64_t brick = uint64_t(row) * 131 + uint64_t(shifted / 10) * 31 + seed;
            canvas.Set(x, y, mortar ? uint8_t(Mortar) : uint8_t((brick * 2654435761u >> 7) % 5 == 0 ? BrickDark : Brick));
        }
    for (int32_t y = wallY; y < height; ++y)
        canvas.Set(wallX - 1, y, Outline);
    // Battlements along the wall's top.
    for (int32_t x = wallX; x < width; x += 12)
        canvas.Box(x, wallY - 7, 7, 8, Brick, Outline);
    // The ground's surface: flat runs joined by slopes of 1/1 and 1/2, with a
    // fractional start so that slopes cross pixels part way.
    std::vector<double> surface(size_t(width), 0.0);
    double level = height * 0.75 + 0.35;
    for (int32_t x = 0; x < width;) {
        const int32_t run = 16 + int32_t(dice.Below(40));
        const double slope = dice.Below(3) == 0 ? 0 : (dice.Below(2) ? 1.0 : 0.5) * (dice.Below(2) ? 1 : -1);
        for (int32_t i = 0; i < run && x < width; ++i, ++x) {
            if (level + slope >= height * 0.62 && level + slope <= height * 0.9)
                level += slope;
            surface[size_t(x)] = level;
        }
    }
    for (int32_t x = 0; x < width; ++x) {
        const double top = surface[size_t(x)];
        for (int32_t y = int32_t(top) - 1; y < height; ++y) {
            if (y + 1 <= top)
                continue;
            if (y < top) {
                // The pixel the surface crosses: outline, its blend with the sky, or sky.
                const double covered = y + 1 - top;
                if (covered > 0.67)
                    canvas.Set(x, y, Outline);
                else if (covered > 0.33)
                    canvas.Set(x, y, OutlineSoft);
                continue;
            }
            const double depth = y - top;
            canvas.Set(x, y,
                       depth < 1   ? Outline
                       : depth < 2 ? GrassLight
                       : depth < 5 ? Grass
                       : depth < 6 ? Outline
                       : (x * 7 + y * 13) % 29 == 0 || (x * 5 + y * 3) % 37 == 0 ? DirtDark
                                                                                 : Dirt);
        }
    }
    // Floating blocks: outlined, a light top row.
    std::vector<std::pair<int32_t, int32_t>> stands;
    for (int32_t i = 0; i < width * height / 9000; ++i) {
        const int32_t w = 16 + int32_t(dice.Below(40));
        const int32_t x = int32_t(dice.Below(uint64_t(width - w)));
        const int32_t y = height / 4 + int32_t(dice.Below(uint64_t(height / 3)));
        canvas.Box(x, y, w, 9, Block, Outline);
        canvas.Fill(x + 1, y + 1, w - 2, 1, BlockLight);
        for (int32_t bx = x + 8; bx + 1 < x + w; bx += 8)
            canvas.Fill(bx, y + 2, 1, 6, Outline);
        stands.emplace_back(x + int32_t(dice.Below(uint64_t(w - 12))), y);
    }
    const auto draw = [&](const char* const* sprite, int32_t x, int32_t y) {
        for (int32_t j = 0; sprite[j] != nullptr; ++j)
            for (int32_t i = 0; sprite[j][i] != '\0'; ++i)
                if (SpriteInk(sprite[j][i]) != 255)
                    canvas.Set(x + i, y + j, SpriteInk(sprite[j][i]));
    };
    const auto rowsOf = [](const char* const* sprite) {
        int32_t rows = 0;
        while (sprite[rows] != nullptr)
            ++rows;
        return rows;
    };
    // Sprites stand on blocks or on the ground, coins float.
    for (const auto& [x, y] : stands) {
        const char* const* sprite = dice.Below(2) ? Hero() : Walker();
        draw(sprite, x, y - rowsOf(sprite));
    }
    for (int32_t i = 0; i < width * height / 6000; ++i) {
        const int32_t x = int32_t(dice.Below(uint64_t(width - 12)));
        const char* const* sprite = i % 3 == 0 ? Hero() : i % 3 == 1 ? Walker() : CoinSprite();
        const int32_t y = i % 3 == 2 ? height / 6 + int32_t(dice.Below(uint64_t(height / 2)))
                                     : int32_t(surface[size_t(x + 6)]) - rowsOf(sprite);
        draw(sprite, x, y);
    }
    return canvas.Take();
}

}  // namespace platform

using dusk::DuskMap;
using platform::PlatformMap;

}  // namespace quarvel::artmaps
