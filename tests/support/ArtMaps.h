#pragma once

// Made-up maps drawn like game art, not cut into tiles first: text in a
// small pixel font, a town of outlined buildings on textured grass with a
// coast, and a night sky of sparse stars over a skyline. What is drawn does
// not follow the tile grid, so the tiles are many and mostly distinct, as in
// real pictures. Shared by the tests, the benchmark and the figures tool.

#include "imaging/TIndexedImage.h"
#include "support/NearDuplicateMaps.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::artmaps {

enum Ink : uint8_t {
    Sky = 0, Star, StarBlue, StarRed, Panel, PanelDark, Letter, Grass, GrassDark, GrassLight, Road, Wall, WallDark,
    Roof, RoofDark, Outline, Water, WaterLight, Sand, Window, Skyline, Count
};

inline PaletteColors ArtPalette() {
    PaletteColors palette{};
    const Rgb colors[Count] = {
        {12, 14, 40},    {250, 250, 235}, {170, 200, 255}, {255, 170, 150}, {40, 60, 110}, {30, 44, 86},
        {245, 240, 200}, {70, 140, 60},   {52, 112, 46},   {96, 168, 76},   {150, 130, 100}, {200, 180, 150},
        {160, 140, 112}, {170, 60, 50},   {130, 40, 36},   {30, 24, 20},    {40, 90, 180},   {80, 130, 210},
        {220, 200, 140}, {250, 220, 110}, {24, 24, 36}};
    for (int32_t i = 0; i < Count; ++i)
        palette[size_t(i)] = colors[i];
    return palette;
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
    Canvas(int32_t width, int32_t height, uint8_t fill) {
        map_.Resize(width, height);
        map_.WritePalette(ArtPalette());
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

}  // namespace quarvel::artmaps
