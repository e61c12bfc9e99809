/*
 * Maps colours to the nearest entry of a fixed 252-colour palette, a cube of 6 red, 7 green and 6
 * blue levels. The palette and its lookup tables are built together on first use and then shared,
 * unchanged, by the public functions. An entry's index is the sum of one part per channel.
 */
#include "imaging/ConversionPalette.h"

#include <array>
#include <cstdlib>

namespace quarvel {
namespace {

constexpr int RedLevels = 6;
constexpr int GreenLevels = 7;
constexpr int BlueLevels = 6;
static_assert(RedLevels * GreenLevels * BlueLevels == ConversionColorCount, "the cube fills entries 0..251");

// Spreads the steps evenly over 0..255, rounding to nearest: step 1 of 7 levels is (255 + 3) / 6 =
// 43.
uint8_t Level(int step, int levels) { return uint8_t((step * 255 + (levels - 1) / 2) / (levels - 1)); }

// Because the palette is a full cube, the nearest entry in squared RGB
// distance is the nearest level of each channel on its own, so three small
// tables give the exact answer at the cost of two additions.
struct ColorCube {
    PaletteColors Palette{};
    std::array<uint8_t, 256> RedPart{};
    std::array<uint8_t, 256> GreenPart{};
    std::array<uint8_t, 256> BluePart{};

    ColorCube() {
        for (int r = 0; r < RedLevels; ++r)
            for (int g = 0; g < GreenLevels; ++g)
                for (int b = 0; b < BlueLevels; ++b)
                    Palette[Index(r, g, b)] = Rgb{Level(r, RedLevels), Level(g, GreenLevels), Level(b, BlueLevels)};
        for (int value = 0; value < 256; ++value) {
            RedPart[value] = uint8_t(Index(NearestStep(value, RedLevels), 0, 0));
            GreenPart[value] = uint8_t(Index(0, NearestStep(value, GreenLevels), 0));
            BluePart[value] = uint8_t(Index(0, 0, NearestStep(value, BlueLevels)));
        }
    }

    // Blue varies fastest. Steps 1, 2, 3 give (1 * 7 + 2) * 6 + 3 = 57, the same as the separate
    // parts 42 + 12 + 3. The largest sum is 210 + 36 + 5 = 251, so it fits a byte.
    static int Index(int r, int g, int b) { return (r * GreenLevels + g) * BlueLevels + b; }

    // A tie keeps the lower step: green 64 is 21 away from both 43 and 85 and goes to 43.
    static int NearestStep(int value, int levels) {
        int best = 0;
        for (int step = 1; step < levels; ++step)
            if (std::abs(Level(step, levels) - value) < std::abs(Level(best, levels) - value))
                best = step;
        return best;
    }
};

const ColorCube& Cube() {
    static const ColorCube cube;
    return cube;
}

}  // namespace

const PaletteColors& ConversionPalette() { return Cube().Palette; }

uint8_t NearestConversionIndex(uint8_t red, uint8_t green, uint8_t blue) {
    const ColorCube& cube = Cube();
    return uint8_t(cube.RedPart[red] + cube.GreenPart[green] + cube.BluePart[blue]);
}

void MapToConversionPalette(const uint32_t* colours, size_t count, uint8_t* indices) {
    // Fetched once, so the static's initialisation check is not repeated for each pixel.
    const ColorCube& cube = Cube();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = colours[i];
        indices[i] = uint8_t(cube.RedPart[(colour >> 16) & 0xFF] + cube.GreenPart[(colour >> 8) & 0xFF] +
                             cube.BluePart[colour & 0xFF]);
    }
}

}  // namespace quarvel
