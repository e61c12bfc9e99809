#pragma once

#include "imaging/Oklab.h"
#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel {

// How far apart two palette entries look: the Euclidean distance of their
// colours in OKLab, times 1000, rounded, for every ordered pair of indices
// (0 for entries with the same RGB). OKLab is used because equal steps in it
// are seen as roughly equal changes, which RGB steps are not.
class ColorDistanceTable {
public:
    ColorDistanceTable() : entries_(256 * 256, 0) {}
    explicit ColorDistanceTable(const PaletteColors& palette);

    uint16_t operator()(uint8_t a, uint8_t b) const { return entries_[size_t(a) * 256 + b]; }

    // A copy where different entries are at least 1 apart even where their
    // colours are equal: still a metric, and no change of entry is free.
    ColorDistanceTable WithEntriesApart() const;
    const uint16_t* Row(uint8_t a) const { return entries_.data() + size_t(a) * 256; }

private:
    std::vector<uint16_t> entries_;
};

}  // namespace quarvel
