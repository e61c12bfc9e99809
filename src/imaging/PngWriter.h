#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

// The bytes of an 8-bit indexed PNG of `image`: not interlaced, the whole
// 256-entry palette in PLTE, no transparency, no other chunks. An empty
// picture gives no bytes at all, as an empty bitmap does (a PNG cannot be 0
// pixels wide). Throws QuarvelError when libspng refuses or memory runs out.
std::vector<uint8_t> EncodePng(const TIndexedImage& image);

// EncodePng(image) for the file at `path`: throws FileError (WriteError)
// naming the file when the picture cannot be encoded.
std::vector<uint8_t> EncodePngForFile(const TIndexedImage& image, const std::string& path);

// Writes EncodePng(image) to `path` through WriteFileAtomically: the picture is
// encoded whole before the file is touched. Throws FileError (CannotCreate or
// WriteError) naming the file.
void WritePngFile(const TIndexedImage& image, const std::string& path);

}  // namespace quarvel
