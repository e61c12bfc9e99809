#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quarvel {
namespace tilerows {

// Row kernels for tile-sized squares. A tile row is a whole number of 8-byte
// words (tiles are 8 or 16 pixels wide), and both overlay patterns repeat
// every 4 pixels across, so one 64-bit word describes a pattern row and a
// square row is a handful of word loads, masks and stores.

inline uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void StoreWord(uint8_t* bytes, uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// Builds the word from its bytes so that the patterns do not depend on the
// machine's byte order.
template <class ByteAt>
uint64_t WordFromBytes(ByteAt byteAt) {
    uint8_t bytes[8];
    for (int x = 0; x < 8; ++x)
        bytes[x] = uint8_t(byteAt(x));
    return LoadWord(bytes);
}

// The cursor dither by row parity: where the tile shows through, and the
// cursor bytes (zero where the tile shows).
struct DitherWords {
    uint64_t Keep[2];
    uint64_t Cursor[2];
};

inline DitherWords MakeDither(uint8_t first, uint8_t second) {
    DitherWords dither{};
    for (int parity = 0; parity < 2; ++parity) {
        dither.Keep[parity] = WordFromBytes([parity](int x) { return (x + parity) % 2 == 0 ? 0xFF : 0; });
        dither.Cursor[parity] = WordFromBytes(
            [&](int x) { return (x + parity) % 2 == 0 ? 0 : ((x & 2) == 0 ? first : second); });
    }
    return dither;
}

// The three cursor dithers: a tile marked as A only, as B only, or as both
// (A's and B's colour in alternate column pairs).
struct CursorDithers {
    DitherWords OnlyA;
    DitherWords OnlyB;
    DitherWords Both;

    const DitherWords& For(bool isA, bool isB) const { return isA && isB ? Both : isA ? OnlyA : OnlyB; }
};

inline CursorDithers MakeCursorDithers(uint8_t indexA, uint8_t indexB) {
    return CursorDithers{MakeDither(indexA, indexA), MakeDither(indexB, indexB), MakeDither(indexA, indexB)};
}

// The hiding checker by row within its 8-row period.
struct CheckerWords {
    uint64_t Row[8];
};

inline CheckerWords MakeChecker(uint8_t light, uint8_t dark) {
    CheckerWords checker{};
    for (int y = 0; y < 8; ++y)
        checker.Row[y] = WordFromBytes([&](int x) { return ((x ^ y) & 4) != 0 ? light : dark; });
    return checker;
}

// `words` is TileSize / 8. A row kernel writes one tile row of 8 * words
// bytes; a square kernel writes 8 * words rows. `source` is a store slot (rows
// back to back) or one row of it, `target` the first byte written in a
// picture whose rows are `stride` bytes apart.

inline void CopyRow(const uint8_t* source, int32_t words, uint8_t* target) {
    for (int32_t w = 0; w < words; ++w)
        StoreWord(target + 8 * w, LoadWord(source + 8 * w));
}

// Keeps the bytes of the tile row that `keep` selects and lays `over` on the
// others (which `over` must hold as zero where the tile is kept).
inline void BlendRow(const uint8_t* source, int32_t words, uint8_t* target, uint64_t keep, uint64_t over) {
    for (int32_t w = 0; w < words; ++w)
        StoreWord(target + 8 * w, (LoadWord(source + 8 * w) & keep) | over);
}

inline void FillRow(int32_t words, uint8_t* target, uint64_t pattern) {
    for (int32_t w = 0; w < words; ++w)
        StoreWord(target + 8 * w, pattern);
}

inline void CopySquare(const uint8_t* source, int32_t words, uint8_t* target, size_t stride) {
    const int32_t size = 8 * words;
    for (int32_t y = 0; y < size; ++y, source += size, target += stride)
        CopyRow(source, words, target);
}

inline void DitherSquare(const uint8_t* source, int32_t words, uint8_t* target, size_t stride,
                         const DitherWords& dither) {
    const int32_t size = 8 * words;
    for (int32_t y = 0; y < size; ++y, source += size, target += stride)
        BlendRow(source, words, target, dither.Keep[y & 1], dither.Cursor[y & 1]);
}

// The tile sizes these kernels serve: positive multiples of 8.
inline bool FitsWords(int32_t tileSize) { return tileSize > 0 && tileSize % 8 == 0; }

// Number of whole slots the store holds, bounded by its capacity.
inline int64_t UsableSlots(size_t storeBytes, int32_t tileSize, int32_t capacity) {
    const int64_t bytes = int64_t(tileSize) * tileSize;
    if (bytes <= 0 || capacity <= 0)
        return 0;
    const int64_t whole = int64_t(storeBytes / uint64_t(bytes));
    return whole < capacity ? whole : capacity;
}

}  // namespace tilerows
}  // namespace quarvel
