#pragma once

#include "imaging/FileError.h"
#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

// BMP failures are file errors like any other; the names stay for the callers
// that only ever deal with bitmaps.
using BmpErrorCause = FileErrorCause;
using BmpError = FileError;

// Reads any common Windows bitmap as an 8-bit indexed picture. The extension
// decides first: "bmp" is decoded, "ico"/"emf"/"wmf" give an empty picture once
// the file opens, anything else is refused. Throws BmpError; nothing is
// returned on failure, so a caller's picture is untouched.
TIndexedImage ReadBmpFile(const std::string& path);

// The decoder underneath ReadBmpFile: the bytes of a .bmp file. An empty buffer
// gives an empty picture. `name` is used in error messages only.
TIndexedImage ReadBmpBytes(const uint8_t* data, size_t size, const std::string& name);

}  // namespace quarvel
