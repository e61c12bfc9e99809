#include "imaging/BmpTrueColorDecoder.h"

#include "imaging/BmpFormat.h"
#include "imaging/BmpStoredRows.h"
#include "imaging/TrueColorIndexer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quarvel::bmp {
namespace {

// 16-bit BI_RGB pixels are 5-5-5 with the top bit unused.
constexpr uint32_t Rgb555Masks[3] = {0x7C00, 0x03E0, 0x001F};

// One colour channel of a bit-field pixel, scaled to 0..255. Masks may have
// any width and position, even gaps; a zero mask reads as 0.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask) {
        if (mask == 0)
            return;
        while (((mask >> shift_) & 1) == 0)
            ++shift_;
        top_ = mask >> shift_;
        if (top_ <= MaxTableSize) {
            table_.resize(size_t(top_) + 1);
            for (uint32_t value = 0; value <= top_; ++value)
                table_[value] = Scale(value);
        }
    }

    uint8_t operator()(uint32_t pixel) const {
        if (mask_ == 0)
            return 0;
        const uint32_t value = (pixel & mask_) >> shift_;
        return table_.empty() ? Scale(value) : table_[value];
    }

private:
    static constexpr uint32_t MaxTableSize = 0xFFFF;

    uint8_t Scale(uint32_t value) const { return uint8_t((uint64_t(value) * 255 + top_ / 2) / top_); }

    uint32_t mask_;
    unsigned shift_ = 0;
    uint32_t top_ = 0;
    std::vector<uint8_t> table_;
};

uint32_t Packed(uint32_t red, uint32_t green, uint32_t blue) { return (red << 16) | (green << 8) | blue; }

class TrueColorRows {
public:
    explicit TrueColorRows(const BmpLayout& layout)
        : layout_(layout),
          bitfields_(layout.Compression == BiBitfields || layout.BitCount == 16),
          red_(layout.Compression == BiBitfields ? layout.RedMask : Rgb555Masks[0]),
          green_(layout.Compression == BiBitfields ? layout.GreenMask : Rgb555Masks[1]),
          blue_(layout.Compression == BiBitfields ? layout.BlueMask : Rgb555Masks[2]),
          stored_(layout) {}

    // Picture rows may be asked for top to bottom, twice: the stored rows are
    // read a block at a time, so either order reads each block once a pass.
    // Missing pixels read as zero bytes, that is black.
    void Read(int32_t row, uint32_t* out) {
        const uint8_t* stored = stored_.Row(layout_.StoredTopDown ? row : layout_.Height - 1 - row);
        const size_t width = size_t(layout_.Width);
        if (bitfields_)
            ReadBitfields(stored, width, out);
        else
            ReadBytes(stored, width, layout_.BitCount / 8, out);
    }

private:
    // 24-bit and plain 32-bit pixels: blue, green, red bytes (and one unused).
    static void ReadBytes(const uint8_t* stored, size_t width, size_t bytesPerPixel, uint32_t* out) {
        for (size_t x = 0; x < width; ++x, stored += bytesPerPixel)
            out[x] = Packed(stored[2], stored[1], stored[0]);
    }

    void ReadBitfields(const uint8_t* stored, size_t width, uint32_t* out) const {
        const bool wide = layout_.BitCount == 32;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pixel = wide ? LoadU32(stored + 4 * x) : LoadU16(stored + 2 * x);
            out[x] = Packed(red_(pixel), green_(pixel), blue_(pixel));
        }
    }

    const BmpLayout& layout_;
    bool bitfields_;
    Channel red_;
    Channel green_;
    Channel blue_;
    StoredRows stored_;
};

}  // namespace

TIndexedImage DecodeTrueColorBmp(const BmpLayout& layout, ColorReduction reduction) {
    TIndexedImage image;
    image.Allocate(layout.Width, layout.Height);
    image.CoreHeader = layout.CoreHeader;
    TrueColorRows rows(layout);
    IndexTrueColor([&rows](int32_t row, uint32_t* colors) { rows.Read(row, colors); }, image, reduction);
    return image;
}

}  // namespace quarvel::bmp
