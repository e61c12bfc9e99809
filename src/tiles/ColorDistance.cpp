#include "tiles/ColorDistance.h"

#include <cmath>

namespace quarvel {
namespace {

double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

OklabColor ToOklab(const TRgb& color) {
    const double r = Linear(color.Red);
    const double g = Linear(color.Green);
    const double b = Linear(color.Blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

ColorDistanceTable::ColorDistanceTable(const TPalette& palette) : entries_(256 * 256, 0) {
    OklabColor lab[256];
    for (size_t i = 0; i < 256; ++i)
        lab[i] = ToOklab(palette[i]);
    for (size_t i = 0; i < 256; ++i)
        for (size_t j = 0; j < 256; ++j) {
            if (palette[i] == palette[j])
                continue;
            const double dl = lab[i].L - lab[j].L;
            const double da = lab[i].A - lab[j].A;
            const double db = lab[i].B - lab[j].B;
            entries_[i * 256 + j] = uint16_t(std::lround(1000.0 * std::sqrt(dl * dl + da * da + db * db)));
        }
}

ColorDistanceTable ColorDistanceTable::WithEntriesApart() const {
    ColorDistanceTable apart = *this;
    for (size_t i = 0; i < 256; ++i)
        for (size_t j = 0; j < 256; ++j)
            if (i != j && apart.entries_[i * 256 + j] == 0)
                apart.entries_[i * 256 + j] = 1;
    return apart;
}

}  // namespace quarvel
