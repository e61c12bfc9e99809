#pragma once

#include "imaging/PictureLimits.h"

#include <cstdint>

// Constants and little-endian field access shared by the BMP reader and writer.
namespace quarvel::bmp {

constexpr uint16_t FileType = 0x4D42;  // "BM"
constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t MasksInHeaderSize = 52;  // the smallest header that carries the three masks itself
constexpr uint32_t MasksSize = 12;
constexpr uint32_t QuadEntrySize = 4;    // RGBQUAD: blue, green, red, reserved
constexpr uint32_t TripleEntrySize = 3;  // RGBTRIPLE: blue, green, red
constexpr uint32_t MaxColorTableEntries = 256;

constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiRle8 = 1;
constexpr uint32_t BiRle4 = 2;
constexpr uint32_t BiBitfields = 3;

// Dimensions we agree to allocate; anything larger is treated as a broken header.
constexpr int64_t MaxSide = MaxPictureSide;
constexpr int64_t MaxPixels = MaxPicturePixels;

// Bytes per stored row: each row is padded to a whole number of 32-bit words.
constexpr uint64_t RowStride(uint64_t width, uint64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline int32_t LoadI32(const uint8_t* p) { return int32_t(LoadU32(p)); }

inline void StoreU16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void StoreU32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

}  // namespace quarvel::bmp
