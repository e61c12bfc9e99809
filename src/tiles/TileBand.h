#pragma once

#include "imaging/TIndexedImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// 256-bit kernels, compiled for AVX2 on their own and chosen at run time, as
// the build itself targets the plain x86-64 instruction set.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARVEL_WIDE_VECTORS 1
#include <cpuid.h>
#include <immintrin.h>
#define QUARVEL_WIDE_TARGET __attribute__((target("avx2")))
#define QUARVEL_AES_TARGET __attribute__((target("avx2,aes,vaes")))
#endif

namespace quarvel {

// One row of cells of the map, with a fast 64-bit hash of each cell's bytes in
// the tile layout (rows top to bottom, each left to right). The hash only
// narrows the search for an equal tile; equality is always decided by
// comparing the bytes.
//
// FixedSize is 8 or 16, the two tile sizes the editor offers: a tile row is
// then one or two whole words, the cells are read straight from the picture
// and hashed with vector instructions where the machine has them. For any
// other size (FixedSize 0) each cell is first copied into a padded buffer and
// hashed there.
// Which kernels a band hashes and compares with: the fastest the processor
// runs, or the portable ones every x86-64 or other processor runs (kept
// selectable so that tests cover them on any machine).
enum class BandKernels { Fastest, Portable };

template <int32_t FixedSize>
class TileBand {
public:
    TileBand(int32_t tileSize, int32_t cellsAcross, BandKernels kernels = BandKernels::Fastest)
        : size_(FixedSize != 0 ? FixedSize : tileSize),
          tileBytes_(size_t(size_) * size_t(size_)),
          paddedWords_((tileBytes_ + 15) / 16 * 2),
          across_(size_t(cellsAcross)),
          hashes_(across_, 0) {
#if defined(QUARVEL_WIDE_VECTORS)
        wide_ = FixedSize != 0 && kernels == BandKernels::Fastest && WideVectorsAvailable();
#else
        (void)kernels;
#endif
        if (FixedSize == 0)
            copies_.assign(paddedWords_ * across_, 0);
    }

    size_t TileBytes() const { return tileBytes_; }

    // Reads row `tileRow` of cells and hashes each of them.
    void Load(const TIndexedImage& map, int32_t tileRow) {
        if constexpr (FixedSize == 0)
            LoadCopies(map, tileRow);
        else
            LoadDirect(map, tileRow);
    }

    uint64_t Hash(size_t column) const { return hashes_[column]; }

    // Top-left byte of a cell and the distance between its rows.
    const uint8_t* Cell(size_t column) const {
        if constexpr (FixedSize == 0)
            return reinterpret_cast<const uint8_t*>(copies_.data() + column * paddedWords_);
        else
            return top_ + column * FixedSize;
    }
    size_t Stride() const { return FixedSize == 0 ? size_t(size_) : stride_; }

    // Whether the cell's bytes equal the tile at `slot` (tileBytes, rows back
    // to back).
    bool Equals(size_t column, const uint8_t* slot) const {
        if constexpr (FixedSize == 0) {
            return std::memcmp(Cell(column), slot, tileBytes_) == 0;
        } else {
            const uint8_t* cell = Cell(column);
#if defined(QUARVEL_WIDE_VECTORS)
            if (FixedSize == 16 && wide_)
                return EqualsWide(cell, slot);
#endif
#if defined(__SSE2__)
            if constexpr (FixedSize == 16) {
                __m128i difference = _mm_setzero_si128();
                for (size_t y = 0; y < 16; ++y) {
                    const __m128i rowDifference = _mm_xor_si128(Load16(cell + y * stride_), Load16(slot + 16 * y));
                    difference = _mm_or_si128(difference, rowDifference);
                }
                return _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xffff;
            }
#endif
            uint64_t difference = 0;
            for (size_t y = 0; y < FixedSize; ++y)
                for (size_t w = 0; w < FixedSize / 8; ++w)
                    difference |= Word(cell + y * stride_ + 8 * w) ^ Word(slot + y * FixedSize + 8 * w);
            return difference == 0;
        }
    }

    // Writes the cell's bytes in the tile layout to `slot`.
    void CopyTo(size_t column, uint8_t* slot) const {
        const uint8_t* cell = Cell(column);
        const size_t edge = FixedSize != 0 ? size_t(FixedSize) : size_t(size_);
        for (size_t y = 0; y < edge; ++y)
            std::memcpy(slot + y * edge, cell + y * Stride(), edge);
    }

private:
    static constexpr size_t KeyCount = 64;

    static uint64_t Word(const uint8_t* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    static constexpr uint64_t Mix(uint64_t x) {
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    static constexpr std::array<uint64_t, KeyCount> MakeKeys() {
        std::array<uint64_t, KeyCount> keys{};
        for (size_t i = 0; i < KeyCount; ++i)
            keys[i] = Mix(i * 0x632be59bd9b4e019ull + 1);
        return keys;
    }

    static uint64_t Key(size_t position) {
        static constexpr std::array<uint64_t, KeyCount> keys = MakeKeys();
        return keys[position % KeyCount];
    }

    // The hash of a tile is Mix(tileBytes + the sum of Term(word, i)) over the
    // words of its layout, i being the word's position. The product of the
    // two halves of the keyed word mixes its bits; adding the word itself keeps
    // what a product with a zero half would lose. A sum does not depend on the
    // order in which the words are visited, so the hash can be gathered row by
    // row or two cells at a time.
    static uint64_t Term(uint64_t word, size_t position) {
        const uint64_t keyed = word ^ Key(position);
        return (keyed & 0xffffffffu) * (keyed >> 32) + word;
    }

    // Sum of the terms of the cell in `column`, read from the picture.
    uint64_t DirectSum(size_t column) const {
        constexpr size_t wordsPerRow = size_t(FixedSize) / 8;
        uint64_t sum = 0;
        for (size_t y = 0; y < size_t(FixedSize); ++y)
            for (size_t w = 0; w < wordsPerRow; ++w)
                sum += Term(Word(top_ + y * stride_ + 8 * (column * wordsPerRow + w)), y * wordsPerRow + w);
        return sum;
    }

#if defined(__SSE2__)
    // The same sums with two words in one register: two neighbouring cells
    // for 8-pixel tiles, the two words of a row for 16-pixel tiles.
    static __m128i Terms(__m128i words, __m128i keys) {
        const __m128i keyed = _mm_xor_si128(words, keys);
        return _mm_add_epi64(_mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32)), words);
    }

    static __m128i Load16(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

    static uint64_t Lane(__m128i pair, int lane) {
        uint64_t lanes[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), pair);
        return lanes[lane];
    }

    void SumDirect() {
        size_t column = 0;
        if constexpr (FixedSize == 8) {
            for (; column + 1 < across_; column += 2) {
                __m128i sum = _mm_setzero_si128();
                for (size_t y = 0; y < 8; ++y)
                    sum = _mm_add_epi64(sum, Terms(Load16(top_ + y * stride_ + 8 * column),
                                                   _mm_set1_epi64x(int64_t(Key(y)))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(hashes_.data() + column), sum);
            }
        } else {
            for (; column < across_; ++column) {
                __m128i sum = _mm_setzero_si128();
                for (size_t y = 0; y < 16; ++y)
                    sum = _mm_add_epi64(sum, Terms(Load16(top_ + y * stride_ + 16 * column),
                                                   _mm_set_epi64x(int64_t(Key(2 * y + 1)), int64_t(Key(2 * y)))));
                hashes_[column] = Lane(sum, 0) + Lane(sum, 1);
            }
        }
        for (; column < across_; ++column)
            hashes_[column] = DirectSum(column);
    }
#else
    void SumDirect() {
        for (size_t column = 0; column < across_; ++column)
            hashes_[column] = DirectSum(column);
    }
#endif

#if defined(QUARVEL_WIDE_VECTORS)
    // 16-pixel cells are hashed with 256-bit AES rounds, so they take the
    // wide kernels only where those exist too.
    static bool WideVectorsAvailable() {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        static const bool vectorAes = ProcessorHasVectorAes();
        return avx2 && (FixedSize != 16 || vectorAes);
    }

    // Asked of the processor directly: not every compiler's feature test
    // knows the vector AES flag.
    static bool ProcessorHasVectorAes() {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_AES) == 0)
            return false;
        if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
            return false;
        constexpr unsigned VaesFlag = 1u << 9;
        return (ecx & VaesFlag) != 0;
    }

    QUARVEL_WIDE_TARGET static __m256i WideTerms(__m256i words, __m256i keys) {
        const __m256i keyed = _mm256_xor_si256(words, keys);
        return _mm256_add_epi64(_mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)), words);
    }

    QUARVEL_WIDE_TARGET static __m256i Load32(const uint8_t* bytes) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    }

    // For 8-pixel cells, the same sums as SumDirect with four words in one
    // register: one row of four neighbouring cells.
    QUARVEL_WIDE_TARGET void SumDirectWide() {
        size_t column = 0;
        for (; column + 3 < across_; column += 4) {
            __m256i sum = _mm256_setzero_si256();
            for (size_t y = 0; y < 8; ++y)
                sum = _mm256_add_epi64(sum, WideTerms(Load32(top_ + y * stride_ + 8 * column),
                                                      _mm256_set1_epi64x(int64_t(Key(y)))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes_.data() + column), sum);
        }
        for (; column < across_; ++column)
            hashes_[column] = DirectSum(column);
    }

    // For 16-pixel cells, whose rows are one 128-bit block each, a chain of
    // AES rounds: each row is added to the state after a round, and two more
    // rounds spread the last row over the whole state. A round takes one
    // instruction for a whole row, where the sums of products take five, and
    // one 256-bit instruction serves two neighbouring cells.
    QUARVEL_AES_TARGET void ChainRoundsWide() {
        const __m256i start = _mm256_set1_epi64x(int64_t(Key(0)));
        const __m256i finish1 = _mm256_set1_epi64x(int64_t(Key(1)));
        const __m256i finish2 = _mm256_set1_epi64x(int64_t(Key(2)));
        size_t column = 0;
        for (; column + 1 < across_; column += 2) {
            __m256i state = start;
            for (size_t y = 0; y < 16; ++y)
                state = _mm256_aesenc_epi128(state, Load32(top_ + y * stride_ + 16 * column));
            state = _mm256_aesenc_epi128(_mm256_aesenc_epi128(state, finish1), finish2);
            hashes_[column] = uint64_t(_mm256_extract_epi64(state, 0));
            hashes_[column + 1] = uint64_t(_mm256_extract_epi64(state, 2));
        }
        if (column < across_) {
            // The same chain on the 128-bit half alone, for an odd last cell.
            __m128i state = _mm256_castsi256_si128(start);
            for (size_t y = 0; y < 16; ++y)
                state = _mm_aesenc_si128(state, Load16(top_ + y * stride_ + 16 * column));
            state = _mm_aesenc_si128(_mm_aesenc_si128(state, _mm256_castsi256_si128(finish1)),
                                     _mm256_castsi256_si128(finish2));
            hashes_[column] = uint64_t(_mm_cvtsi128_si64(state));
        }
    }

    // Equals for a 16-pixel cell, two of its rows against 32 bytes of the slot
    // at a time.
    QUARVEL_WIDE_TARGET bool EqualsWide(const uint8_t* cell, const uint8_t* slot) const {
        __m256i difference = _mm256_setzero_si256();
        for (size_t y = 0; y < 16; y += 2) {
            const __m256i rows = _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(cell + y * stride_)),
                                                         Load16(cell + (y + 1) * stride_), 1);
            difference = _mm256_or_si256(difference, _mm256_xor_si256(rows, Load32(slot + 16 * y)));
        }
        return _mm256_testz_si256(difference, difference) != 0;
    }
#endif

    void LoadDirect(const TIndexedImage& map, int32_t tileRow) {
        top_ = map.PixelRow(tileRow * FixedSize);
        stride_ = size_t(map.Width());
#if defined(QUARVEL_WIDE_VECTORS)
        // The rounds leave the state mixed already; the sums still need it.
        if (wide_ && FixedSize == 16) {
            ChainRoundsWide();
            return;
        }
        if (wide_)
            SumDirectWide();
        else
            SumDirect();
#else
        SumDirect();
#endif
        for (uint64_t& hash : hashes_)
            hash = Mix(hash + tileBytes_);
    }

    void LoadCopies(const TIndexedImage& map, int32_t tileRow) {
        const size_t edge = size_t(size_);
        for (size_t y = 0; y < edge; ++y) {
            const uint8_t* row = map.PixelRow(tileRow * size_ + int32_t(y));
            for (size_t column = 0; column < across_; ++column)
                std::memcpy(reinterpret_cast<uint8_t*>(copies_.data() + column * paddedWords_) + y * edge,
                            row + column * edge, edge);
        }
        for (size_t column = 0; column < across_; ++column) {
            const uint64_t* words = copies_.data() + column * paddedWords_;
            uint64_t sum = 0;
            for (size_t i = 0; i < paddedWords_; ++i)
                sum += Term(words[i], i);
            hashes_[column] = Mix(sum + tileBytes_);
        }
    }

    int32_t size_;
    size_t tileBytes_;
    size_t paddedWords_;
    size_t across_;
    std::vector<uint64_t> hashes_;
    std::vector<uint64_t> copies_;  // only for sizes other than 8 and 16
    const uint8_t* top_ = nullptr;
    size_t stride_ = 0;
#if defined(QUARVEL_WIDE_VECTORS)
    bool wide_ = false;  // the machine runs the 256-bit kernels
#endif
};

}  // namespace quarvel
