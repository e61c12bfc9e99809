/*
 * Fills a flat 256 by 256 table with scaled OKLab distances up front, so a later lookup is one
 * array read.
 */
#include "tiles/ColorDistance.h"

#include <cmath>

namespace quarvel {

ColorDistanceTable::ColorDistanceTable(const PaletteColors& palette) : entries_(256 * 256, 0) {
    OklabColor lab[256];
    for (size_t i = 0; i < 256; ++i)
        lab[i] = ToOklab(palette[i]);
    for (size_t i = 0; i < 256; ++i)
        for (size_t j = 0; j < 256; ++j) {
            if (palette[i] == palette[j])
                continue;
            // Black against white, a lightness gap of 1, gives about 1000.
            entries_[i * 256 + j] = uint16_t(std::lround(1000.0 * std::sqrt(SquaredDistance(lab[i], lab[j]))));
        }
}

ColorDistanceTable ColorDistanceTable::WithEntriesApart() const {
    ColorDistanceTable apart = *this;
    // Zeros off the diagonal come from equal colours or from distances that rounded to 0; both
    // become 1.
    for (size_t i = 0; i < 256; ++i)
        for (size_t j = 0; j < 256; ++j)
            if (i != j && apart.entries_[i * 256 + j] == 0)
                apart.entries_[i * 256 + j] = 1;
    return apart;
}

}  // namespace quarvel
