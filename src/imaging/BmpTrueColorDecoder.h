#pragma once

#include "imaging/BmpLayout.h"
#include "imaging/TIndexedImage.h"

namespace quarvel::bmp {

// 16-, 24- and 32-bit files (BI_RGB or BI_BITFIELDS): the pixels are decoded
// to colours and indexed by IndexTrueColor with `reduction`. Pixels the file leaves out are
// black. The picture keeps only the CoreHeader trait.
TIndexedImage DecodeTrueColorBmp(const BmpLayout& layout, ColorReduction reduction);

}  // namespace quarvel::bmp
