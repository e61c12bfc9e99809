#pragma once

#include "imaging/BmpLayout.h"
#include "imaging/TIndexedImage.h"

namespace quarvel::bmp {

// Expands BI_RLE8 or BI_RLE4 data into `image`, which already has the layout's
// size and is filled with index 0. Runs that reach past the right edge are
// clipped, never wrapped; decoding stops at the end-of-bitmap code, at the top
// row or where the data ends, whichever comes first. The data is read through
// a small buffer, never more of it than the layout's PixelBytes.
void DecodeRle(const BmpLayout& layout, TIndexedImage& image);

}  // namespace quarvel::bmp
