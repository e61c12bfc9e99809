#pragma once

#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>

namespace quarvel {

// The fixed palette that true-colour pictures with too many colours are
// converted to: a cube of 6 reds x 7 greens x 6 blues in entries 0 to 251.
// The reserved entries 252 to 255 stay black and are never chosen, because
// the editor overwrites them with its own colours after every import.
constexpr int ConversionColorCount = int(FirstReservedEntry);

const PaletteColors& ConversionPalette();

// The entry of ConversionPalette() nearest to the colour (squared distance in
// RGB); always below ConversionColorCount.
uint8_t NearestConversionIndex(uint8_t red, uint8_t green, uint8_t blue);

// NearestConversionIndex for a run of colours packed as 0xRRGGBB.
void MapToConversionPalette(const uint32_t* colours, size_t count, uint8_t* indices);

}  // namespace quarvel
