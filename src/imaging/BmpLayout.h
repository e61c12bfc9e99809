#pragma once

#include "imaging/ByteSource.h"
#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::bmp {

// Everything the pixel decoders need to know about a BMP file, taken from its
// headers and checked: the size is sane, the bit count and compression form a
// combination we decode, and the pixel span lies inside the file and inside
// what the declared picture can need.
struct BmpLayout {
    bool CoreHeader = false;
    int32_t Width = 0;   // 1 .. MaxSide
    int32_t Height = 0;  // 1 .. MaxSide, already made positive
    bool StoredTopDown = false;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t RedMask = 0;
    uint32_t GreenMask = 0;
    uint32_t BlueMask = 0;
    PaletteColors ColorTable{};  // entries the file does not define are black
    size_t Stride = 0;
    ByteSource* Source = nullptr;
    uint64_t PixelOffset = 0;  // where the pixel data starts in the source
    // The pixel bytes to decode: at most what the picture can need, and less
    // than Stride * Height when the file ends early.
    uint64_t PixelBytes = 0;

    bool IsIndexed() const { return BitCount <= 8; }
    bool IsCompressed() const;
};

// The longest run-length stream a picture of this size can need: when every
// code moves the position on by at least one pixel inside a row (a one-pixel
// delta, 4 bytes, is the dearest), plus one line end per row and the end of
// the bitmap. A longer stream must be padded with codes that change nothing
// (empty deltas, runs past the right edge), which no encoder writes, so
// reading stops there.
uint64_t MaxRunLengthBytes(int64_t width, int64_t height);

// Reads and checks the headers, the bit masks and the colour table, and
// nothing else: the pixel data is only located, and never beyond what the
// picture can need, whatever the file's length. A few hundred bytes are read.
// Throws BmpError (NotValidBitmap or ReadError) naming the source, or
// FileError (ReadError) when the source cannot be read. The source must not be
// empty and must outlive the layout.
BmpLayout ParseBmpLayout(ByteSource& source);

}  // namespace quarvel::bmp
