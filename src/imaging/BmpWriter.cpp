/*
 * Builds an uncompressed 8-bit BMP in memory and writes it to disk. EncodingProblem is the shared
 * gate: EncodeBmp throws its text as a QuarvelError, while WriteBmpFile asks beforehand so that
 * the same problem becomes a write failure for the path. Once it has passed, the sizes fit their
 * header fields, the buffer is allocated at its final length, and the header functions return the
 * place where the pixel rows start.
 */
#include "imaging/BmpWriter.h"

#include "imaging/AtomicFile.h"
#include "imaging/FileFailures.h"
#include "imaging/BmpFormat.h"
#include "imaging/QuarvelError.h"

#include <cstring>
#include <limits>
#include <new>

namespace quarvel {
namespace {

// Both forms carry a full 256-entry palette, so the offsets are fixed: 14 + 40 + 1024 = 1078 here
// and 14 + 12 + 768 = 794 below.
constexpr uint32_t InfoFormPixelOffset = bmp::FileHeaderSize + bmp::InfoHeaderSize + 256 * bmp::QuadEntrySize;
constexpr uint32_t CoreFormPixelOffset = bmp::FileHeaderSize + bmp::CoreHeaderSize + 256 * bmp::TripleEntrySize;

// Worked out in 64 bits so that EncodingProblem compares the true size, not a wrapped one. A 5 x 3
// picture has rows padded to 8 bytes and needs 24.
uint64_t PixelArraySize(const TIndexedImage& image) {
    return bmp::RowStride(uint64_t(image.Width()), 8) * uint64_t(image.Height());
}

// Why the picture cannot be expressed in the form its traits ask for; empty when it can.
std::string EncodingProblem(const TIndexedImage& image) {
    if (image.IsEmpty())
        return {};
    const uint32_t offset = image.CoreHeader ? CoreFormPixelOffset : InfoFormPixelOffset;
    const std::string size = std::to_string(image.Width()) + " x " + std::to_string(image.Height());
    // PutCoreHeader stores each side in 16 bits, so a longer side would be cut off silently.
    if (image.CoreHeader && (image.Width() > 0xFFFF || image.Height() > 0xFFFF))
        return "a picture of " + size + " pixels does not fit a bitmap with a core header";
    // The file header's size field counts the headers and palette too, hence the offset in the
    // sum.
    if (PixelArraySize(image) + offset > std::numeric_limits<uint32_t>::max())
        return "a picture of " + size + " pixels is too large for a bitmap file";
    return {};
}

void PutFileHeader(uint8_t* out, uint32_t fileSize, uint32_t pixelOffset) {
    bmp::StoreU16(out + 0, bmp::FileType);
    bmp::StoreU32(out + 2, fileSize);
    bmp::StoreU16(out + 6, 0);
    bmp::StoreU16(out + 8, 0);
    bmp::StoreU32(out + 10, pixelOffset);
}

uint8_t* PutInfoHeader(uint8_t* out, const TIndexedImage& image, uint32_t pixelArraySize) {
    bmp::StoreU32(out + 0, bmp::InfoHeaderSize);
    bmp::StoreU32(out + 4, uint32_t(image.Width()));
    // A negative height marks rows stored top first; a height of 2 is then written as 0xFFFFFFFE.
    bmp::StoreU32(out + 8, uint32_t(image.TopDown ? -image.Height() : image.Height()));
    bmp::StoreU16(out + 12, 1);
    bmp::StoreU16(out + 14, 8);
    bmp::StoreU32(out + 16, bmp::BiRgb);
    bmp::StoreU32(out + 20, pixelArraySize);
    bmp::StoreU32(out + 24, uint32_t(image.XPelsPerMeter));
    bmp::StoreU32(out + 28, uint32_t(image.YPelsPerMeter));
    bmp::StoreU32(out + 32, 256);
    bmp::StoreU32(out + 36, 0);
    out += bmp::InfoHeaderSize;
    for (const Rgb& entry : image.Palette()) {
        *out++ = entry.Blue;
        *out++ = entry.Green;
        *out++ = entry.Red;
        *out++ = 0;
    }
    // This is the pixel offset given in the file header only as long as the palette has exactly
    // 256 entries.
    return out;
}

// Palette entries take three bytes here, without the fourth zero byte of the info form, and the
// resolution is not stored.
uint8_t* PutCoreHeader(uint8_t* out, const TIndexedImage& image) {
    bmp::StoreU32(out + 0, bmp::CoreHeaderSize);
    bmp::StoreU16(out + 4, uint16_t(image.Width()));
    bmp::StoreU16(out + 6, uint16_t(image.Height()));
    bmp::StoreU16(out + 8, 1);
    bmp::StoreU16(out + 10, 8);
    out += bmp::CoreHeaderSize;
    for (const Rgb& entry : image.Palette()) {
        *out++ = entry.Blue;
        *out++ = entry.Green;
        *out++ = entry.Red;
    }
    return out;
}

// Rows go bottom row first unless the picture came from a top-down file; the
// padding bytes are already zero because the buffer starts zeroed.
void PutPixelRows(uint8_t* out, const TIndexedImage& image, bool topRowFirst) {
    const size_t width = size_t(image.Width());
    const size_t stride = size_t(bmp::RowStride(width, 8));
    const int32_t height = image.Height();
    for (int32_t stored = 0; stored < height; ++stored) {
        const int32_t row = topRowFirst ? stored : height - 1 - stored;
        std::memcpy(out + size_t(stored) * stride, image.PixelRow(row), width);
    }
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const TIndexedImage& image) {
    if (image.IsEmpty())
        return {};
    const std::string problem = EncodingProblem(image);
    if (!problem.empty())
        throw QuarvelError("Cannot encode the picture: " + problem + ".");

    // Narrowing loses nothing, because the check above bounds the pixel array plus the offset to
    // 32 bits.
    const uint32_t pixelArraySize = uint32_t(PixelArraySize(image));
    const uint32_t pixelOffset = image.CoreHeader ? CoreFormPixelOffset : InfoFormPixelOffset;
    std::vector<uint8_t> bytes(size_t(pixelOffset) + pixelArraySize, 0);
    PutFileHeader(bytes.data(), uint32_t(bytes.size()), pixelOffset);
    uint8_t* const header = bytes.data() + bmp::FileHeaderSize;
    uint8_t* const pixels =
        image.CoreHeader ? PutCoreHeader(header, image) : PutInfoHeader(header, image, pixelArraySize);
    // The core header has no sign to mark top-down rows, so that form is written bottom row first
    // even when TopDown is set.
    PutPixelRows(pixels, image, image.TopDown && !image.CoreHeader);
    return bytes;
}

void WriteBmpFile(const TIndexedImage& image, const std::string& path) {
    const std::string problem = EncodingProblem(image);
    if (!problem.empty())
        FailWrite(path, problem);
    std::vector<uint8_t> bytes;
    try {
        bytes = EncodeBmp(image);
    } catch (const std::bad_alloc&) {
        FailWrite(path, "not enough memory to build the file");
    }
    // An empty picture arrives here as an empty vector and is still passed on to be written.
    WriteFileAtomically(path, bytes);
}

}  // namespace quarvel
