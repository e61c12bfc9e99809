#include "imaging/BmpIndexedDecoder.h"

#include "imaging/BmpFormat.h"
#include "imaging/BmpRleDecoder.h"

#include <algorithm>
#include <cstring>

namespace quarvel::bmp {
namespace {

// Unpacks one stored row of which only `storedBytes` may be present.
void UnpackRow(const uint8_t* stored, size_t storedBytes, uint16_t bitCount, uint8_t* out, size_t width) {
    const size_t present = std::min(width, storedBytes * 8 / bitCount);
    switch (bitCount) {
    case 8:
        std::memcpy(out, stored, present);
        break;
    case 4:
        for (size_t x = 0; x < present; ++x)
            out[x] = uint8_t(x % 2 == 0 ? stored[x / 2] >> 4 : stored[x / 2] & 0x0F);
        break;
    default:
        for (size_t x = 0; x < present; ++x)
            out[x] = uint8_t((stored[x / 8] >> (7 - x % 8)) & 1);
        break;
    }
    std::memset(out + present, 0, width - present);
}

void DecodeUncompressed(const TBmpLayout& layout, TIndexedImage& image) {
    const size_t width = size_t(layout.Width);
    for (int32_t stored = 0; stored < layout.Height; ++stored) {
        const int32_t row = layout.StoredTopDown ? stored : layout.Height - 1 - stored;
        const size_t start = size_t(stored) * layout.Stride;
        const size_t present = start < layout.PixelBytes ? std::min(layout.Stride, layout.PixelBytes - start) : 0;
        UnpackRow(present > 0 ? layout.Pixels + start : layout.Pixels, present, layout.BitCount, image.PixelRow(row),
                  width);
    }
}

}  // namespace

TIndexedImage DecodeIndexedBmp(const TBmpLayout& layout) {
    TIndexedImage image;
    image.Resize(layout.Width, layout.Height);
    image.WritePalette(layout.ColourTable);
    image.CoreHeader = layout.CoreHeader;
    if (layout.IsCompressed()) {
        std::fill(image.Pixels(), image.Pixels() + size_t(layout.Width) * size_t(layout.Height), uint8_t(0));
        DecodeRle(layout, image);
        return image;
    }
    DecodeUncompressed(layout, image);
    // Only a plain 8-bit file is written back the way it came; the other depths
    // are exported as ordinary 8-bit bottom-up files without a resolution.
    if (layout.BitCount == 8) {
        image.TopDown = layout.StoredTopDown;
        if (!layout.CoreHeader) {
            image.XPelsPerMeter = layout.XPelsPerMeter;
            image.YPelsPerMeter = layout.YPelsPerMeter;
        }
    }
    return image;
}

}  // namespace quarvel::bmp
