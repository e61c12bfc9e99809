#pragma once

#include "imaging/BmpLayout.h"
#include "imaging/TIndexedImage.h"

namespace quarvel::bmp {

// 1-, 4- and 8-bit files, plain or run-length compressed: the picture keeps the
// stored indices and the file's own colour table. Pixels the file leaves out
// (short data, runs that skip them) take index 0.
TIndexedImage DecodeIndexedBmp(const BmpLayout& layout);

}  // namespace quarvel::bmp
