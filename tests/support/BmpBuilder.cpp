/*
 * Collects field values through chained setters and lays them out as the bytes of a BMP file in
 * Build, which does not check them against each other, so contradictory headers come out just as
 * described. Setters may be called in any order, because defaults that depend on other fields are
 * worked out only in Build. PackRows makes bytes suitable for Pixels, while IndexRows and
 * ColorRows turn an image back into rows of plain values that can be compared with the ones
 * packed.
 */
#include "support/BmpBuilder.h"

namespace quarvel::test {
namespace {

// Low byte first: 0x4D42 becomes 42 4D. The casts drop everything above bit 15, which Put32 relies
// on when it passes its whole value for the low half.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}

void PackRow(std::vector<uint8_t>& out, const std::vector<uint32_t>& row, uint16_t bitCount) {
    // Rows are appended to one shared vector, so sizes and padding are measured from where this
    // row begins.
    const size_t start = out.size();
    if (bitCount < 8) {
        const size_t perByte = 8 / bitCount;
        // Rounds up to whole bytes, zeroed because the pixels are ORed in: 3 pixels of 4 bits take
        // (3 + 1) / 2 = 2 bytes.
        out.resize(start + (row.size() + perByte - 1) / perByte, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0.
            const unsigned shift = unsigned(8 - bitCount - (x % perByte) * bitCount);
            // The mask keeps a value too large for its bits from spilling into neighbouring
            // pixels.
            out[start + x / perByte] |= uint8_t((row[x] & ((1u << bitCount) - 1)) << shift);
        }
    } else {
        for (uint32_t value : row) {
            if (bitCount == 8)
                out.push_back(uint8_t(value));
            else if (bitCount == 16)
                Put16(out, value);
            else if (bitCount == 24)
                out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)});
            else
                Put32(out, value);
        }
    }
    // Three pixels of 24 bits make 9 bytes and get 3 zeros; an empty row gets none.
    while ((out.size() - start) % 4 != 0)
        out.push_back(0);
}

}  // namespace

BmpBuilder& BmpBuilder::HeaderSize(uint32_t size) {
    headerSize_ = size;
    return *this;
}

BmpBuilder& BmpBuilder::Size(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    return *this;
}

BmpBuilder& BmpBuilder::BitCount(uint16_t bits) {
    bitCount_ = bits;
    return *this;
}

BmpBuilder& BmpBuilder::Compression(uint32_t compression) {
    compression_ = compression;
    return *this;
}

BmpBuilder& BmpBuilder::Planes(uint16_t planes) {
    planes_ = planes;
    return *this;
}

BmpBuilder& BmpBuilder::ClrUsed(uint32_t count) {
    clrUsed_ = count;
    return *this;
}

BmpBuilder& BmpBuilder::SizeImage(uint32_t size) {
    sizeImage_ = size;
    return *this;
}

BmpBuilder& BmpBuilder::Resolution(int32_t x, int32_t y) {
    xPelsPerMeter_ = x;
    yPelsPerMeter_ = y;
    return *this;
}

// Once set, the masks are written whatever the compression and bit count say.
BmpBuilder& BmpBuilder::Masks(uint32_t red, uint32_t green, uint32_t blue) {
    masks_ = {red, green, blue};
    return *this;
}

BmpBuilder& BmpBuilder::Colors(const std::vector<Rgb>& table) {
    colours_ = table;
    return *this;
}

BmpBuilder& BmpBuilder::Pixels(const std::vector<uint8_t>& bytes) {
    pixels_ = bytes;
    return *this;
}

BmpBuilder& BmpBuilder::Gap(uint32_t bytes) {
    gap_ = bytes;
    return *this;
}

BmpBuilder& BmpBuilder::OffBits(uint32_t offset) {
    offBits_ = offset;
    return *this;
}

BmpBuilder& BmpBuilder::Type(uint16_t type) {
    type_ = type;
    return *this;
}

std::vector<uint8_t> BmpBuilder::Build() const {
    const bool core = headerSize_ == 12;
    std::vector<uint8_t> header;
    Put32(header, headerSize_);
    if (core) {
        // The 12-byte header holds 16-bit dimensions, so only their low halves are kept.
        // Compression, image size, resolution and colour count have no field here and are ignored.
        Put16(header, uint32_t(width_));
        Put16(header, uint32_t(height_));
        Put16(header, planes_);
        Put16(header, bitCount_);
    } else {
        Put32(header, uint32_t(width_));
        // A negative height keeps its two's complement bits: -2 is written as FE FF FF FF.
        Put32(header, uint32_t(height_));
        Put16(header, planes_);
        Put16(header, bitCount_);
        Put32(header, compression_);
        // An explicit 0 is written as 0; only an unset field falls back to the real length.
        Put32(header, sizeImage_.value_or(uint32_t(pixels_.size())));
        Put32(header, uint32_t(xPelsPerMeter_));
        Put32(header, uint32_t(yPelsPerMeter_));
        Put32(header, clrUsed_.value_or(uint32_t(colours_.size())));
        Put32(header, 0);
    }
    std::vector<uint8_t> masks;
    if (masks_)
        for (uint32_t mask : *masks_)
            Put32(masks, mask);
    // The 40 bytes so far plus 12 of masks make 52. Clearing the vector keeps the masks from being
    // counted and written a second time after the header.
    if (!core && headerSize_ >= 52 && masks_) {
        header.insert(header.end(), masks.begin(), masks.end());
        masks.clear();
    }
    // Only ever lengthens: a 108-byte header is filled up with zeros, while a declared size of 20
    // still carries the 40 bytes written above.
    if (header.size() < headerSize_)
        header.resize(headerSize_, 0);

    std::vector<uint8_t> table;
    for (const Rgb& colour : colours_) {
        table.insert(table.end(), {colour.Blue, colour.Green, colour.Red});
        if (!core)
            table.push_back(0);
    }

    // The 14 bytes are the file header written below. With a 40-byte info header, two colours of 4
    // bytes and no gap, the pixels start at 14 + 40 + 8 = 62.
    const uint32_t pixelOffset = uint32_t(14 + header.size() + masks.size() + table.size() + gap_);
    std::vector<uint8_t> file;
    Put16(file, type_);
    Put32(file, uint32_t(pixelOffset + pixels_.size()));
    Put32(file, 0);
    // An explicit offset changes this field alone; the pixels stay at pixelOffset.
    Put32(file, offBits_.value_or(pixelOffset));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), masks.begin(), masks.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), gap_, uint8_t(0xEE));
    file.insert(file.end(), pixels_.begin(), pixels_.end());
    return file;
}

std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& rows, uint16_t bitCount, bool topDown) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < rows.size(); ++i)
        PackRow(out, rows[topDown ? i : rows.size() - 1 - i], bitCount);
    return out;
}

// Red and green repeat after 256 entries but blue then differs by 128, so the first repeat is
// entry 512, equal to entry 0.
std::vector<Rgb> DistinctColors(int count) {
    std::vector<Rgb> table;
    for (int i = 0; i < count; ++i)
        table.push_back(Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return table;
}

std::vector<std::vector<uint32_t>> IndexRows(const TIndexedImage& image) {
    std::vector<std::vector<uint32_t>> rows;
    for (int32_t y = 0; y < image.Height(); ++y)
        rows.emplace_back(image.PixelRow(y), image.PixelRow(y) + image.Width());
    return rows;
}

std::vector<std::vector<uint32_t>> ColorRows(const TIndexedImage& image) {
    std::vector<std::vector<uint32_t>> rows;
    for (int32_t y = 0; y < image.Height(); ++y) {
        std::vector<uint32_t> row;
        for (int32_t x = 0; x < image.Width(); ++x) {
            const Rgb colour = image.Palette()[image.PixelRow(y)[x]];
            row.push_back(uint32_t(colour.Red) << 16 | uint32_t(colour.Green) << 8 | colour.Blue);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace quarvel::test
