#pragma once

#include "imaging/ByteSource.h"
#include "imaging/FileError.h"
#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

// Reads a PNG file as an 8-bit indexed picture, through libspng.
// - Indexed PNGs (1, 2, 4 or 8 bits) keep their indices and their palette;
//   entries the PLTE chunk does not define are black.
// - Grey and true-colour PNGs (any bit depth, with or without alpha,
//   interlaced or not) are indexed exactly as true-colour bitmaps are
//   (IndexTrueColor): 16-bit samples keep their high byte; alpha, gamma and
//   transparency chunks are ignored.
// - The file traits stay at their defaults; they belong to BMP files.
// - A file of length 0 is an empty picture, as for BMP.
// Bounds: pictures beyond MaxPictureSide / MaxPicturePixels are refused from
// the header alone, and the decoder never reads more of the file than a
// picture of the declared size can need (its raw data twice over, plus room
// for ancillary chunks), so a short picture in a long file costs the picture.
// Memory: the picture, plus 3 bytes per pixel while a true-colour PNG is
// converted. Throws FileError naming the file: CannotOpen, ReadError (the
// file ends early, cannot be read, or no memory), NotValidBitmap (a damaged
// or unsupported PNG, a palette index beyond PLTE, a picture too large).
// Only a regular file is read (see RegularFile): a FIFO, device, socket or
// folder fails at once with CannotOpen.
TIndexedImage ReadPngFile(const std::string& path);

// The decoder underneath ReadPngFile, over any source (reading from its start).
TIndexedImage ReadPngSource(ByteSource& source);

// ReadPngSource over bytes in memory; `name` is used in error messages only.
TIndexedImage ReadPngBytes(const uint8_t* data, size_t size, const std::string& name);

}  // namespace quarvel
