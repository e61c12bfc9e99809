/*
 * Turns the headers of a BMP byte source into a layout that tells a decoder where the pixels
 * start, how rows are stored and how many bytes of them exist. ParseBmpLayout reads the size field
 * to pick one of two header readers, checks the result, then moves a running offset past masks and
 * colour table to the pixels. The checks come first because the later size arithmetic relies on
 * positive dimensions and a known depth. A header or table cut short is an error, while short
 * pixel data only lowers the byte count. The layout points at the source, which must outlive
 * reading through it.
 */
#include "imaging/BmpLayout.h"

#include "imaging/FileFailures.h"
#include "imaging/BmpFormat.h"

#include <algorithm>

namespace quarvel::bmp {
namespace {

// The fields of either header form, widened so that no later check can overflow.
struct BmpHeader {
    bool Core = false;
    uint32_t Size = 0;
    int64_t Width = 0;
    // Negative when the top row is stored first; ParseBmpLayout splits it into a positive height
    // and a flag.
    int64_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = BiRgb;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    bool MasksInHeader = false;
    // Red, green, blue; they stay zero unless MasksInHeader is set.
    uint32_t Masks[3] = {0, 0, 0};
};

// Reads exactly `size` bytes at `offset`, or fails naming the part that the
// file cuts short.
void ReadPart(ByteSource& source, uint64_t offset, uint8_t* into, size_t size, const char* part) {
    // The size test refuses a short file before reading; the second test catches a read that still
    // delivers less. The sum cannot wrap, as offsets here are at most a 32-bit header size plus a
    // few bytes.
    if (offset + size > source.Size() || source.ReadAt(offset, into, size) != size)
        FailRead(source.Name(), std::string("the file ends inside ") + part);
}

// This form has unsigned 16-bit dimensions and no compression field, so the picture is always
// bottom-up and Compression keeps its default, BiRgb.
BmpHeader ReadCoreHeader(ByteSource& source) {
    uint8_t field[CoreHeaderSize];
    ReadPart(source, FileHeaderSize, field, CoreHeaderSize, "the bitmap header");
    BmpHeader header;
    header.Core = true;
    header.Size = CoreHeaderSize;
    header.Width = LoadU16(field + 4);
    header.Height = LoadU16(field + 6);
    header.Planes = LoadU16(field + 8);
    header.BitCount = LoadU16(field + 10);
    return header;
}

// Only the fields we use are read (the masks at most); the rest of a longer
// header is stepped over.
BmpHeader ReadInfoHeader(ByteSource& source, uint32_t headerSize) {
    if (headerSize < InfoHeaderSize)
        FailNotValid(source.Name(), "a bitmap header of " + std::to_string(headerSize) + " bytes is not supported");
    // ReadPart below covers at most 52 bytes, so the full length needs its own test: a 124-byte
    // header in a 100-byte file would pass there (14 + 52 = 66) although it ends at 138.
    if (source.Size() < uint64_t(FileHeaderSize) + headerSize)
        FailRead(source.Name(), "the file ends inside the bitmap header");
    uint8_t field[MasksInHeaderSize];
    ReadPart(source, FileHeaderSize, field, std::min(headerSize, MasksInHeaderSize), "the bitmap header");
    BmpHeader header;
    header.Size = headerSize;
    header.Width = LoadI32(field + 4);
    header.Height = LoadI32(field + 8);
    header.Planes = LoadU16(field + 12);
    header.BitCount = LoadU16(field + 14);
    header.Compression = LoadU32(field + 16);
    header.SizeImage = LoadU32(field + 20);
    header.XPelsPerMeter = LoadI32(field + 24);
    header.YPelsPerMeter = LoadI32(field + 28);
    header.ClrUsed = LoadU32(field + 32);
    // With a shorter header the end of the buffer was never filled, so the masks may be read only
    // from this size on.
    if (headerSize >= MasksInHeaderSize) {
        header.MasksInHeader = true;
        for (int i = 0; i < 3; ++i)
            header.Masks[i] = LoadU32(field + InfoHeaderSize + 4 * i);
    }
    return header;
}

bool IsDefinedDepth(uint16_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

void CheckFormat(const BmpHeader& header, const std::string& name) {
    if (header.Planes != 1)
        FailNotValid(name, "planes must be 1");
    const std::string depth = std::to_string(header.BitCount) + " bits per pixel";
    switch (header.Compression) {
    case BiRgb:
        if (!IsDefinedDepth(header.BitCount))
            FailNotValid(name, depth + " is not a bitmap depth");
        return;
    case BiRle8:
        if (header.BitCount != 8)
            FailNotValid(name, "8-bit run-length compression with " + depth);
        return;
    case BiRle4:
        if (header.BitCount != 4)
            FailNotValid(name, "4-bit run-length compression with " + depth);
        return;
    case BiBitfields:
        if (header.BitCount != 16 && header.BitCount != 32)
            FailNotValid(name, "bit fields with " + depth);
        // Masks either lie in a header of 52 bytes or more or directly follow one of exactly 40;
        // sizes from 41 to 51 fit neither case.
        if (!header.MasksInHeader && header.Size != InfoHeaderSize)
            FailNotValid(name, "a bitmap header of " + std::to_string(header.Size) + " bytes cannot hold bit masks");
        return;
    default:
        FailNotValid(name, "compression " + std::to_string(header.Compression) + " is not supported");
    }
}

void CheckSize(const BmpHeader& header, const std::string& name) {
    if (header.Width <= 0)
        FailNotValid(name, "the width must be at least 1");
    if (header.Height == 0)
        FailNotValid(name, "the height must not be 0");
    if (header.Height < 0 && header.Compression != BiRgb && header.Compression != BiBitfields)
        FailNotValid(name, "compressed pixels cannot be stored top row first");
    // Negating in 64 bits is what makes the lowest 32-bit height, -2147483648, harmless here.
    const int64_t height = header.Height < 0 ? -header.Height : header.Height;
    if (header.Width > MaxSide || height > MaxSide || header.Width * height > MaxPixels)
        FailNotValid(name, std::to_string(header.Width) + " x " + std::to_string(height) +
                               " pixels is larger than a map can be");
}

// Counts the entries the file stores, not those a palette can use. A 24-bit file may carry a table
// too: with ClrUsed 16 its 64 bytes must be stepped over to find the pixels. A count of 0 means
// the full table for the depth, such as 16 entries at 4 bits.
uint64_t ColorTableEntries(const BmpHeader& header) {
    if (header.ClrUsed != 0 && !header.Core)
        return header.ClrUsed;
    return header.BitCount <= 8 ? uint64_t(1) << header.BitCount : 0;
}

// How many bytes of pixel data the headers promise; the file may hold fewer.
uint64_t ExpectedPixelBytes(const BmpHeader& header, uint64_t stride, uint64_t height) {
    const uint64_t full = stride * height;
    switch (header.Compression) {
    case BiRle8:
    case BiRle4:
        // Not limited to the uncompressed size, because run-length data can be longer than the
        // pixels it describes; ParseBmpLayout applies the upper limit.
        return header.SizeImage != 0 ? header.SizeImage : full;
    case BiBitfields:
        // A smaller stated size is honoured, but one above the full size is ignored.
        return header.SizeImage != 0 && header.SizeImage <= full ? header.SizeImage : full;
    default:
        return full;
    }
}

}  // namespace

bool BmpLayout::IsCompressed() const { return Compression == BiRle8 || Compression == BiRle4; }

// Grows with the width because single-pixel runs take two bytes each. A 10 x 2 picture gives 2 *
// (40 + 4) + 2 = 90 bytes, against 24 for plain 8-bit rows.
uint64_t MaxRunLengthBytes(int64_t width, int64_t height) {
    return uint64_t(height) * (4 * uint64_t(width) + 4) + 2;
}

BmpLayout ParseBmpLayout(ByteSource& source) {
    const std::string& name = source.Name();
    const uint64_t size = source.Size();
    // Four bytes longer than the file header, to hold the size field that decides which header
    // form follows.
    uint8_t fileHeader[FileHeaderSize + 4];
    ReadPart(source, 0, fileHeader, FileHeaderSize, "the file header");
    if (LoadU16(fileHeader) != FileType)
        FailNotValid(name, "it does not start with the letters BM");
    const uint32_t pixelOffsetField = LoadU32(fileHeader + 10);
    ReadPart(source, FileHeaderSize, fileHeader + FileHeaderSize, 4, "the bitmap header");
    const uint32_t headerSize = LoadU32(fileHeader + FileHeaderSize);
    const BmpHeader header = headerSize == CoreHeaderSize ? ReadCoreHeader(source) : ReadInfoHeader(source, headerSize);
    CheckFormat(header, name);
    CheckSize(header, name);

    BmpLayout layout;
    layout.CoreHeader = header.Core;
    layout.Width = int32_t(header.Width);
    layout.Height = int32_t(header.Height < 0 ? -header.Height : header.Height);
    layout.StoredTopDown = header.Height < 0;
    layout.BitCount = header.BitCount;
    layout.Compression = header.Compression;
    layout.XPelsPerMeter = header.XPelsPerMeter;
    layout.YPelsPerMeter = header.YPelsPerMeter;

    uint64_t offset = uint64_t(FileHeaderSize) + header.Size;
    if (header.Compression == BiBitfields) {
        uint32_t masks[3] = {header.Masks[0], header.Masks[1], header.Masks[2]};
        // After a 40-byte header the masks sit at byte 54, which moves the colour table to byte
        // 66.
        if (!header.MasksInHeader) {
            uint8_t stored[MasksSize];
            ReadPart(source, offset, stored, MasksSize, "the bit masks");
            for (int i = 0; i < 3; ++i)
                masks[i] = LoadU32(stored + 4 * i);
            offset += MasksSize;
        }
        layout.RedMask = masks[0];
        layout.GreenMask = masks[1];
        layout.BlueMask = masks[2];
    }

    const uint64_t entries = ColorTableEntries(header);
    const uint32_t entrySize = header.Core ? TripleEntrySize : QuadEntrySize;
    // Tested for every depth, even where the table is not read: it guarantees that tableEnd is at
    // most the file size, which the subtraction for PixelBytes depends on.
    if (offset + entries * entrySize > size)
        FailRead(name, "the file ends inside the colour table");
    if (layout.IsIndexed()) {
        // Entries beyond the 256 a palette holds are never read.
        const size_t kept = size_t(std::min<uint64_t>(entries, MaxColorTableEntries));
        uint8_t table[MaxColorTableEntries * QuadEntrySize];
        ReadPart(source, offset, table, kept * entrySize, "the colour table");
        for (size_t i = 0; i < kept; ++i) {
            const uint8_t* entry = table + i * entrySize;
            // Entries are stored blue first, so the order is reversed; the fourth byte of a
            // four-byte entry is ignored.
            layout.ColorTable[i] = Rgb{entry[2], entry[1], entry[0]};
        }
    }
    // Uses the stored count, not the kept one: 300 entries of 4 bytes occupy 1200 bytes although
    // only 1024 are read.
    const uint64_t tableEnd = offset + entries * entrySize;

    // Files with a gap before the pixels are common, so bfOffBits is trusted
    // whenever it cannot point into the headers or past the end.
    const uint64_t pixelStart = pixelOffsetField >= tableEnd && pixelOffsetField < size ? pixelOffsetField : tableEnd;
    // Padding included: 10 pixels at 8 bits give (80 + 31) / 32 * 4 = 12 bytes.
    const uint64_t stride = RowStride(uint64_t(layout.Width), layout.BitCount);
    uint64_t expected = ExpectedPixelBytes(header, stride, uint64_t(layout.Height));
    // The stated size comes straight from the file and can approach 4 GB for a tiny picture, so it
    // is capped by what the dimensions allow.
    if (layout.IsCompressed())
        expected = std::min(expected, MaxRunLengthBytes(layout.Width, layout.Height));
    layout.Stride = size_t(stride);
    layout.Source = &source;
    layout.PixelOffset = pixelStart;
    // Cannot wrap, since pixelStart is at most the file size. When the table ends exactly at the
    // end of the file the result is 0, which is not an error here.
    layout.PixelBytes = std::min(expected, size - pixelStart);
    return layout;
}

}  // namespace quarvel::bmp
