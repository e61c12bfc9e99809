/*
 * Expands run-length codes into an image, from the bottom row up. Run reads a two-byte code per
 * pass, then repeats a value, copies literal pixels or moves the position. The code kinds share
 * the position x_, y_, which may go beyond the picture: writes are clipped at the right edge, and
 * the loop condition stops before a row beyond the height is touched.
 */
#include "imaging/BmpRleDecoder.h"

#include "imaging/BmpFormat.h"

#include <algorithm>

namespace quarvel::bmp {
namespace {

// Escape codes that follow a zero count byte.
constexpr uint8_t EndOfLine = 0;
constexpr uint8_t EndOfBitmap = 1;
constexpr uint8_t Delta = 2;

class RleExpander {
public:
    RleExpander(const BmpLayout& layout, TIndexedImage& image)
        : in_(*layout.Source, layout.PixelOffset, layout.PixelBytes),
          fourBits_(layout.Compression == BiRle4),
          width_(layout.Width),
          height_(layout.Height),
          pixels_(image.Pixels()) {}

    void Run() {
        // This test is what keeps VisibleRow inside the picture, because a delta can push y_ past
        // the last row. A single byte left at the end of the data also ends the loop.
        while (y_ < height_ && in_.Fill(2) == 2) {
            const uint8_t count = in_.Data()[0];
            const uint8_t value = in_.Data()[1];
            in_.Consume(2);
            if (count > 0) {
                Repeat(count, value);
            } else if (value == EndOfLine) {
                x_ = 0;
                ++y_;
            } else if (value == EndOfBitmap) {
                return;
            } else if (value == Delta) {
                if (in_.Fill(2) < 2)
                    return;
                // Pixels jumped over are not written, so they keep the index the image was filled
                // with.
                x_ += in_.Data()[0];
                y_ += in_.Data()[1];
                in_.Consume(2);
            } else {
                CopyAbsolute(value);
            }
        }
    }

private:
    // In 4-bit data a byte holds two pixels, high nibble first.
    uint8_t Nibble(uint8_t byte, int64_t i) const {
        if (!fourBits_)
            return byte;
        return uint8_t(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }

    // Rows are stored bottom row first; compressed data is never top-down.
    uint8_t* VisibleRow() const { return pixels_ + size_t(height_ - 1 - y_) * size_t(width_); }

    void Repeat(uint8_t count, uint8_t value) {
        uint8_t* row = VisibleRow();
        // With x_ = 6, a count of 5 and a width of 8, two pixels are written and x_ becomes 11.
        // Further runs then write nothing until a line end resets x_.
        const int64_t end = std::min<int64_t>(x_ + count, width_);
        for (int64_t x = x_; x < end; ++x)
            row[x] = Nibble(value, x - x_);
        x_ += count;
    }

    // An absolute run: `count` literal pixels, padded to a whole 16-bit word.
    // A run the data cuts short gives the pixels it holds.
    void CopyAbsolute(uint8_t count) {
        // Five 4-bit pixels take 3 bytes and are padded to 4; five 8-bit pixels take 5 and are
        // padded to 6.
        const size_t bytes = fourBits_ ? (size_t(count) + 1) / 2 : count;
        const size_t padded = (bytes + 1) & ~size_t(1);
        const size_t available = in_.Fill(padded);
        const size_t present = std::min(bytes, available);
        const int64_t pixels = std::min<int64_t>(count, fourBits_ ? int64_t(present) * 2 : int64_t(present));
        // Taken after Fill, which may move or reallocate the buffer.
        const uint8_t* literal = in_.Data();
        uint8_t* row = VisibleRow();
        const int64_t end = std::min<int64_t>(x_ + pixels, width_);
        for (int64_t x = x_; x < end; ++x) {
            const int64_t i = x - x_;
            row[x] = Nibble(literal[size_t(fourBits_ ? i / 2 : i)], i);
        }
        x_ += count;
        // Consumes what is really there, not the padded size, so the reader cannot step past its
        // buffered bytes.
        in_.Consume(available);
    }

    BoundedReader in_;
    bool fourBits_;
    int64_t width_;
    int64_t height_;
    uint8_t* pixels_;
    int64_t x_ = 0;
    int64_t y_ = 0;
};

}  // namespace

void DecodeRle(const BmpLayout& layout, TIndexedImage& image) { RleExpander(layout, image).Run(); }

}  // namespace quarvel::bmp
