#pragma once

#include "imaging/TIndexedImage.h"

#include <array>
#include <cstdint>

namespace quarvel {

// What the palette tool says about each entry of the map's palette.
struct PaletteEntryMarks {
    std::array<bool, 256> Used{};       // some cell of the map shows it
    std::array<bool, 256> Duplicate{};  // used, and so is another entry of the same colour
};

// Marks for `palette` given the used tiles of a cut map (`tiles`: `count`
// tiles of `area` bytes back to back). Only used entries count as
// duplicates: an unused entry of a used colour makes no extra tile, and a
// palette padded with one colour would otherwise flag every entry. Linear in
// the tile pixels.
PaletteEntryMarks MarkPaletteEntries(const PaletteColors& palette, const uint8_t* tiles, int32_t count, int32_t area);

}  // namespace quarvel
