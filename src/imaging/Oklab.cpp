/*
 * Converts an 8-bit sRGB colour to OKLab: a table lookup gives linear light, a first matrix mixes
 * the channels, and a second turns the cube roots of the mixtures into L, a and b.
 */
#include "imaging/Oklab.h"

#include <array>
#include <cmath>

namespace quarvel {
namespace {

// sRGB channel values to linear light, computed once.
const std::array<double, 256>& LinearChannels() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (size_t i = 0; i < values.size(); ++i) {
            const double c = double(i) / 255.0;
            // Byte 10 (0.0392) still takes the straight segment, byte 11 (0.0431) the power curve.
            values[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

}  // namespace

OklabColor ToOklab(const Rgb& color) {
    const std::array<double, 256>& linear = LinearChannels();
    const double r = linear[color.Red];
    const double g = linear[color.Green];
    const double b = linear[color.Blue];
    // Each row of weights sums to 1, so white gives l = m = s = 1, hence L near 1 and a and b near
    // 0.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

}  // namespace quarvel
