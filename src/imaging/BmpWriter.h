#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

// The exact bytes of an uncompressed 8-bit BMP of `image`: info-header form
// (1078 + S bytes) or, when the picture came from a core-header file, the
// core-header form (794 + S). An empty picture gives no bytes at all.
std::vector<uint8_t> EncodeBmp(const TIndexedImage& image);

// Writes EncodeBmp(image) to `path` through WriteFileAtomically, so a failure
// never leaves a half-written picture where a whole one could be kept.
// Throws BmpError (CannotCreate or WriteError).
void WriteBmpFile(const TIndexedImage& image, const std::string& path);

}  // namespace quarvel
