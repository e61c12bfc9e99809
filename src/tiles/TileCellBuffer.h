#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quarvel {

// One cell of the map gathered into contiguous, word-aligned bytes (the tile
// layout: rows top to bottom, each left to right), with a fast 64-bit hash of
// those bytes. The hash only narrows the search; equality is always decided by
// comparing the bytes.
class TileCellBuffer {
public:
    explicit TileCellBuffer(size_t tileBytes)
        : tileBytes_(tileBytes), words_((tileBytes + 15) / 16 * 2, 0) {}

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
    size_t Size() const { return tileBytes_; }

    // Copies `size` rows of `size` bytes, `stride` bytes apart, starting at
    // `topLeft`. FixedSize, when not 0, is the size known at compile time.
    template <int32_t FixedSize>
    void Gather(const uint8_t* topLeft, size_t stride, int32_t size) {
        const size_t edge = FixedSize != 0 ? size_t(FixedSize) : size_t(size);
        uint8_t* target = reinterpret_cast<uint8_t*>(words_.data());
        for (size_t y = 0; y < edge; ++y)
            std::memcpy(target + y * edge, topLeft + y * stride, edge);
    }

    // Pairs of words are multiplied into 128 bits with a key per position and
    // folded; the pair products are independent, so they overlap in the CPU.
    template <int32_t FixedSize>
    uint64_t Hash() const {
        const size_t wordCount =
            FixedSize != 0 ? size_t(FixedSize) * size_t(FixedSize) / 8 : words_.size();
        const uint64_t* words = words_.data();
        uint64_t sum = tileBytes_;
        for (size_t i = 0; i + 1 < wordCount; i += 2)
            sum += Fold(words[i] ^ Key(i), words[i + 1] ^ Key(i + 1));
        return Finish(sum);
    }

private:
    __extension__ using Wide = unsigned __int128;

    static constexpr size_t KeyCount = 64;

    static constexpr uint64_t SplitMix(uint64_t x) {
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    static constexpr std::array<uint64_t, KeyCount> MakeKeys() {
        std::array<uint64_t, KeyCount> keys{};
        for (size_t i = 0; i < KeyCount; ++i)
            keys[i] = SplitMix(i * 0x632be59bd9b4e019ull + 1);
        return keys;
    }

    static uint64_t Key(size_t position) {
        static constexpr std::array<uint64_t, KeyCount> keys = MakeKeys();
        return keys[position % KeyCount];
    }

    static uint64_t Fold(uint64_t a, uint64_t b) {
        const Wide product = Wide(a) * Wide(b);
        return uint64_t(product) ^ uint64_t(product >> 64);
    }

    static uint64_t Finish(uint64_t x) { return SplitMix(x); }

    size_t tileBytes_;
    std::vector<uint64_t> words_;
};

}  // namespace quarvel
