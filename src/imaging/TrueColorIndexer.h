#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <functional>

namespace quarvel {

// Delivers picture row `row` (0 = top) as `Width` colours packed 0xRRGGBB.
using ColorRowSource = std::function<void(int32_t row, uint32_t* colours)>;

// Turns a true-colour picture into palette indices. A picture of at most
// ConversionColorCount distinct colours keeps every colour exactly: its
// palette lists them from entry 0 in the order of their first appearance
// (rows top to bottom, pixels left to right). A picture with more colours is
// mapped to the nearest colours of ConversionPalette(), without dithering so
// that equal tiles stay equal. `image` must already have the picture's size;
// the rows are read once or twice.
void IndexTrueColor(const ColorRowSource& readRow, TIndexedImage& image);

}  // namespace quarvel
