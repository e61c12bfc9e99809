#pragma once

#include "imaging/ByteSource.h"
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
// the file opens, anything else is refused. Only a regular file is read (see
// RegularFile): a FIFO, device, socket or folder fails at once with
// CannotOpen. Throws BmpError; nothing is returned on failure, so a caller's
// picture is untouched.
TIndexedImage ReadBmpFile(const std::string& path, ColorReduction reduction = ColorReduction::Quantize);

// The decoder underneath ReadBmpFile. It reads the headers first and then
// never more than the declared picture can need (pixel rows and tables, for
// run-length data the longest stream such a picture can have), whatever the
// source's length: trailing bytes are never read. Memory is the picture plus
// a buffer of at most a few hundred kilobytes; 8-bit rows are read straight
// into the picture. True-colour pictures are indexed by IndexTrueColor with
// `reduction`; indexed ones record the count of indices they use in Origin.
// An empty source gives an empty picture. Throws BmpError.
TIndexedImage ReadBmpSource(ByteSource& source, ColorReduction reduction = ColorReduction::Quantize);

// ReadBmpSource over the bytes of a .bmp file in memory. `name` is used in
// error messages only.
TIndexedImage ReadBmpBytes(const uint8_t* data, size_t size, const std::string& name,
                            ColorReduction reduction = ColorReduction::Quantize);

}  // namespace quarvel
