#include "imaging/BmpIndexedDecoder.h"

#include "imaging/BmpFormat.h"
#include "imaging/BmpRleDecoder.h"
#include "imaging/BmpStoredRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quarvel::bmp {
namespace {

// Stored rows per read of 8-bit pixels: one system call fills this many
// picture rows in place.
constexpr size_t RowsPerRead = 512;

// 8-bit rows go from the file straight into their picture rows, padding into a
// scrap buffer, so the pixels are copied once and never touched before. Rows
// or parts of rows the file does not hold become index 0.
void ReadEightBitRows(const BmpLayout& layout, TIndexedImage& image) {
    const size_t width = size_t(layout.Width);
    const size_t padding = layout.Stride - width;
    uint8_t scrap[4];
    std::vector<ByteSpan> spans;
    spans.reserve(2 * RowsPerRead);
    uint64_t left = layout.PixelBytes;
    for (int32_t first = 0; first < layout.Height; first += int32_t(RowsPerRead)) {
        const int32_t end = std::min<int32_t>(layout.Height, first + int32_t(RowsPerRead));
        spans.clear();
        uint64_t asked = 0;
        for (int32_t stored = first; stored < end && asked < left; ++stored) {
            const int32_t row = layout.StoredTopDown ? stored : layout.Height - 1 - stored;
            const size_t part = size_t(std::min<uint64_t>(width, left - asked));
            spans.push_back(ByteSpan{image.PixelRow(row), part});
            asked += part;
            if (padding > 0 && asked < left) {
                const size_t pad = size_t(std::min<uint64_t>(padding, left - asked));
                spans.push_back(ByteSpan{scrap, pad});
                asked += pad;
            }
        }
        const uint64_t offset = layout.PixelOffset + uint64_t(first) * layout.Stride;
        const size_t got = spans.empty() ? 0 : layout.Source->ReadAt(offset, spans.data(), spans.size());
        left = got < asked ? 0 : left - got;
        // Whatever the file did not give, from the first byte it did not give on.
        for (int32_t stored = first; stored < end; ++stored) {
            const int32_t row = layout.StoredTopDown ? stored : layout.Height - 1 - stored;
            const uint64_t start = uint64_t(stored - first) * layout.Stride;
            const size_t present = start < got ? size_t(std::min<uint64_t>(width, got - start)) : 0;
            std::memset(image.PixelRow(row) + present, 0, width - present);
        }
    }
}

// Unpacks one stored row of 1 or 4 bits per pixel.
void UnpackRow(const uint8_t* stored, uint16_t bitCount, uint8_t* out, size_t width) {
    if (bitCount == 4) {
        for (size_t x = 0; x < width; ++x)
            out[x] = uint8_t(x % 2 == 0 ? stored[x / 2] >> 4 : stored[x / 2] & 0x0F);
        return;
    }
    for (size_t x = 0; x < width; ++x)
        out[x] = uint8_t((stored[x / 8] >> (7 - x % 8)) & 1);
}

void ReadPackedRows(const BmpLayout& layout, TIndexedImage& image) {
    StoredRows rows(layout);
    for (int32_t stored = 0; stored < layout.Height; ++stored) {
        const int32_t row = layout.StoredTopDown ? stored : layout.Height - 1 - stored;
        UnpackRow(rows.Row(stored), layout.BitCount, image.PixelRow(row), size_t(layout.Width));
    }
}

}  // namespace

TIndexedImage DecodeIndexedBmp(const BmpLayout& layout) {
    TIndexedImage image;
    image.Allocate(layout.Width, layout.Height);
    image.WritePalette(layout.ColorTable);
    image.CoreHeader = layout.CoreHeader;
    if (layout.IsCompressed()) {
        std::fill(image.Pixels(), image.Pixels() + size_t(layout.Width) * size_t(layout.Height), uint8_t(0));
        DecodeRle(layout, image);
        return image;
    }
    if (layout.BitCount == 8)
        ReadEightBitRows(layout, image);
    else
        ReadPackedRows(layout, image);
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
