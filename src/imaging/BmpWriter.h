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

// Writes EncodeBmp(image) to `path` through a temporary file beside it that is
// renamed over the target only once everything is written, so a failure never
// destroys an existing file. Throws BmpError (CannotCreate or WriteError).
void WriteBmpFile(const TIndexedImage& image, const std::string& path);

}  // namespace quarvel
