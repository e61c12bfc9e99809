#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What TileBand hashes cells with: the hash itself, written once here, and the
// kernels that compute it for a whole row of cells. The vector kernels live in
// TileBandKernels.cpp, so that no includer sees a processor's instruction set.
namespace quarvel::band {

constexpr size_t KeyCount = 64;

constexpr uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

constexpr std::array<uint64_t, KeyCount> MakeKeys() {
    std::array<uint64_t, KeyCount> keys{};
    for (size_t i = 0; i < KeyCount; ++i)
        keys[i] = Mix(i * 0x632be59bd9b4e019ull + 1);
    return keys;
}

inline uint64_t Key(size_t position) {
    static constexpr std::array<uint64_t, KeyCount> keys = MakeKeys();
    return keys[position % KeyCount];
}

inline uint64_t Word(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The hash of a tile is Mix(tileBytes + the sum of Term(word, i)) over the
// words of its layout, i being the word's position. The product of the two
// halves of the keyed word mixes its bits; adding the word itself keeps what
// a product with a zero half would lose. A sum does not depend on the order
// in which the words are visited, so the hash can be gathered row by row or
// several cells at a time.
inline uint64_t Term(uint64_t word, size_t position) {
    const uint64_t keyed = word ^ Key(position);
    return (keyed & 0xffffffffu) * (keyed >> 32) + word;
}

// The kernels for one tile size (8 or 16), on cells read straight from the
// picture: `top` is the top-left pixel of a row's first cell, `stride` the
// picture's width. Two bands hash equal cells alike when they use the same
// kernels; different kernels may give different hashes.
struct RowKernels {
    // One hash per cell of the `across` cells of the row, into `hashes`.
    void (*HashRow)(const uint8_t* top, size_t stride, size_t across, uint64_t* hashes);
    // Whether the cell at `cell` equals `slot` (the tile's rows back to back).
    bool (*Equals)(const uint8_t* cell, size_t stride, const uint8_t* slot);
};

// With `fastest`, the fastest kernels this processor runs (256-bit ones where
// it has them, asked once); otherwise the portable ones every processor runs
// (on x86-64, those of its base instruction set), which tests force to cover
// them on any machine. `tileSize` is 8 or 16.
const RowKernels& KernelsFor(int32_t tileSize, bool fastest);

}  // namespace quarvel::band
