#pragma once

#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::bmp {

// Everything the pixel decoders need to know about a BMP file, taken from its
// headers and checked: the size is sane, the bit count and compression form a
// combination we decode, and the pixel span lies inside the buffer.
struct TBmpLayout {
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
    TPalette ColourTable{};  // entries the file does not define are black
    size_t Stride = 0;
    const uint8_t* Pixels = nullptr;
    size_t PixelBytes = 0;  // may be less than Stride * Height: the file can end early

    bool IsIndexed() const { return BitCount <= 8; }
    bool IsCompressed() const;
};

// Parses and checks the headers, the bit masks and the colour table. Throws
// BmpError (NotValidBitmap or ReadError) naming `name`. `size` must not be 0.
TBmpLayout ParseBmpLayout(const uint8_t* data, size_t size, const std::string& name);

}  // namespace quarvel::bmp
