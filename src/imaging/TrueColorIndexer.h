#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <functional>

namespace quarvel {

// Delivers picture row `row` (0 = top) as `Width` colours packed 0xRRGGBB.
using ColorRowSource = std::function<void(int32_t row, uint32_t* colors)>;

// Turns a true-colour picture into palette indices and records how in
// image.Origin. A picture of at most ConversionColorCount distinct colours
// keeps every colour exactly: its palette lists them from entry 0 in the
// order of their first appearance (rows top to bottom, pixels left to right).
// A picture with more colours is reduced to at most ConversionColorCount
// colours, so entries 252 to 255 stay free for the editor's own colours:
// - Quantize: a palette made for the picture by libimagequant from the
//   picture's colour counts; every colour then takes its nearest entry in
//   OKLab, without dithering, so equal colours (and so equal tiles) stay equal.
// - Fixed: every colour takes its nearest entry of ConversionPalette().
// `image` must already have the picture's size; the rows are read two or
// three times. Memory beyond the picture: a table of the distinct colours,
// at most about 24 MiB; a picture of more than a million colours is counted
// in 6 bits per channel past that point, and its colours are mapped by those.
// Throws OutOfMemoryError (std::bad_alloc from the tables) when memory runs out.
void IndexTrueColor(const ColorRowSource& readRow, TIndexedImage& image,
                    ColorReduction reduction = ColorReduction::Quantize);

}  // namespace quarvel
