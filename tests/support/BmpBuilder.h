#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::test {

// Assembles BMP files byte by byte so that tests can describe exactly the
// file they need, including broken ones. Unset fields take the values a
// careful writer would use: bfSize and bfOffBits match the parts, biSizeImage
// is the length of the pixel data.
class BmpBuilder {
public:
    BmpBuilder& HeaderSize(uint32_t size);  // 12 core, 40 info, 108 V4, 124 V5, or anything else
    BmpBuilder& Size(int32_t width, int32_t height);
    BmpBuilder& BitCount(uint16_t bits);
    BmpBuilder& Compression(uint32_t compression);
    BmpBuilder& Planes(uint16_t planes);
    BmpBuilder& ClrUsed(uint32_t count);
    BmpBuilder& SizeImage(uint32_t size);
    BmpBuilder& Resolution(int32_t xPelsPerMeter, int32_t yPelsPerMeter);
    // Stored inside the header when it has room (52 bytes or more), else after it.
    BmpBuilder& Masks(uint32_t red, uint32_t green, uint32_t blue);
    BmpBuilder& Colors(const std::vector<Rgb>& table);
    BmpBuilder& Pixels(const std::vector<uint8_t>& bytes);
    BmpBuilder& Gap(uint32_t bytes);  // filler between colour table and pixels, covered by bfOffBits
    BmpBuilder& OffBits(uint32_t offset);
    BmpBuilder& Type(uint16_t type);

    std::vector<uint8_t> Build() const;

private:
    uint32_t headerSize_ = 40;
    int32_t width_ = 1;
    int32_t height_ = 1;
    uint16_t bitCount_ = 8;
    uint32_t compression_ = 0;
    uint16_t planes_ = 1;
    std::optional<uint32_t> clrUsed_;
    std::optional<uint32_t> sizeImage_;
    int32_t xPelsPerMeter_ = 0;
    int32_t yPelsPerMeter_ = 0;
    std::optional<std::vector<uint32_t>> masks_;
    std::vector<Rgb> colours_;
    std::vector<uint8_t> pixels_;
    uint32_t gap_ = 0;
    std::optional<uint32_t> offBits_;
    uint16_t type_ = 0x4D42;
};

// Picture rows (top row first) of pixel values stored as a BMP pixel array:
// indices for 1/4/8 bits, raw little-endian words for 16 and 32 bits, 0xRRGGBB
// for 24 bits. Every row is padded with zeros to a multiple of 4 bytes; the
// rows are stored bottom row first unless `topDown`.
std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& rows, uint16_t bitCount, bool topDown = false);

// A colour table whose entry i is (i, 255 - i, i / 2): every entry is distinct.
std::vector<Rgb> DistinctColors(int count);

// The picture's rows, top row first, as indices.
std::vector<std::vector<uint32_t>> IndexRows(const TIndexedImage& image);

// The colour each pixel shows, 0xRRGGBB, top row first.
std::vector<std::vector<uint32_t>> ColorRows(const TIndexedImage& image);

}  // namespace quarvel::test
