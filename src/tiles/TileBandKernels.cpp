#include "tiles/TileBandKernels.h"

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

namespace quarvel::band {

namespace {

// Sum of the terms of the cell in `column`, read from the picture.
template <size_t Edge>
uint64_t DirectSum(const uint8_t* top, size_t stride, size_t column) {
    constexpr size_t wordsPerRow = Edge / 8;
    uint64_t sum = 0;
    for (size_t y = 0; y < Edge; ++y)
        for (size_t w = 0; w < wordsPerRow; ++w)
            sum += Term(Word(top + y * stride + 8 * (column * wordsPerRow + w)), y * wordsPerRow + w);
    return sum;
}

// The sums of a row finished into hashes.
template <size_t Edge>
void MixSums(size_t across, uint64_t* hashes) {
    for (size_t column = 0; column < across; ++column)
        hashes[column] = Mix(hashes[column] + Edge * Edge);
}

template <size_t Edge>
bool EqualsWords(const uint8_t* cell, size_t stride, const uint8_t* slot) {
    uint64_t difference = 0;
    for (size_t y = 0; y < Edge; ++y)
        for (size_t w = 0; w < Edge / 8; ++w)
            difference |= Word(cell + y * stride + 8 * w) ^ Word(slot + y * Edge + 8 * w);
    return difference == 0;
}

#if defined(__SSE2__)
// The sums with two words in one register: two neighbouring cells for
// 8-pixel tiles, the two words of a row for 16-pixel tiles.
__m128i Terms(__m128i words, __m128i keys) {
    const __m128i keyed = _mm_xor_si128(words, keys);
    return _mm_add_epi64(_mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32)), words);
}

__m128i Load16(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

uint64_t Lane(__m128i pair, int lane) {
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), pair);
    return lanes[lane];
}

template <size_t Edge>
void HashRowPortable(const uint8_t* top, size_t stride, size_t across, uint64_t* hashes) {
    size_t column = 0;
    if constexpr (Edge == 8) {
        for (; column + 1 < across; column += 2) {
            __m128i sum = _mm_setzero_si128();
            for (size_t y = 0; y < 8; ++y)
                sum = _mm_add_epi64(sum, Terms(Load16(top + y * stride + 8 * column), _mm_set1_epi64x(int64_t(Key(y)))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(hashes + column), sum);
        }
    } else {
        for (; column < across; ++column) {
            __m128i sum = _mm_setzero_si128();
            for (size_t y = 0; y < 16; ++y)
                sum = _mm_add_epi64(sum, Terms(Load16(top + y * stride + 16 * column),
                                               _mm_set_epi64x(int64_t(Key(2 * y + 1)), int64_t(Key(2 * y)))));
            hashes[column] = Lane(sum, 0) + Lane(sum, 1);
        }
    }
    for (; column < across; ++column)
        hashes[column] = DirectSum<Edge>(top, stride, column);
    MixSums<Edge>(across, hashes);
}

bool Equals16Portable(const uint8_t* cell, size_t stride, const uint8_t* slot) {
    __m128i difference = _mm_setzero_si128();
    for (size_t y = 0; y < 16; ++y)
        difference = _mm_or_si128(difference, _mm_xor_si128(Load16(cell + y * stride), Load16(slot + 16 * y)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xffff;
}
#else
template <size_t Edge>
void HashRowPortable(const uint8_t* top, size_t stride, size_t across, uint64_t* hashes) {
    for (size_t column = 0; column < across; ++column)
        hashes[column] = DirectSum<Edge>(top, stride, column);
    MixSums<Edge>(across, hashes);
}

bool Equals16Portable(const uint8_t* cell, size_t stride, const uint8_t* slot) {
    return EqualsWords<16>(cell, stride, slot);
}
#endif

const RowKernels Portable8 = {&HashRowPortable<8>, &EqualsWords<8>};
const RowKernels Portable16 = {&HashRowPortable<16>, &Equals16Portable};

#if defined(QUARVEL_WIDE_VECTORS)
// Asked of the processor directly: not every compiler's feature test knows
// the vector AES flag.
bool ProcessorHasVectorAes() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_AES) == 0)
        return false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    constexpr unsigned VaesFlag = 1u << 9;
    return (ecx & VaesFlag) != 0;
}

QUARVEL_WIDE_TARGET __m256i WideTerms(__m256i words, __m256i keys) {
    const __m256i keyed = _mm256_xor_si256(words, keys);
    return _mm256_add_epi64(_mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)), words);
}

QUARVEL_WIDE_TARGET __m256i Load32(const uint8_t* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// For 8-pixel cells, the same sums as the portable kernel with four words in
// one register: one row of four neighbouring cells.
QUARVEL_WIDE_TARGET void HashRow8Wide(const uint8_t* top, size_t stride, size_t across, uint64_t* hashes) {
    size_t column = 0;
    for (; column + 3 < across; column += 4) {
        __m256i sum = _mm256_setzero_si256();
        for (size_t y = 0; y < 8; ++y)
            sum = _mm256_add_epi64(sum,
                                   WideTerms(Load32(top + y * stride + 8 * column), _mm256_set1_epi64x(int64_t(Key(y)))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hashes + column), sum);
    }
    for (; column < across; ++column)
        hashes[column] = DirectSum<8>(top, stride, column);
    MixSums<8>(across, hashes);
}

// For 16-pixel cells, whose rows are one 128-bit block each, a chain of AES
// rounds: each row is added to the state after a round, and two more rounds
// spread the last row over the whole state, which leaves it mixed already. A
// round takes one instruction for a whole row, where the sums of products
// take five, and one 256-bit instruction serves two neighbouring cells.
QUARVEL_AES_TARGET void HashRow16Wide(const uint8_t* top, size_t stride, size_t across, uint64_t* hashes) {
    const __m256i start = _mm256_set1_epi64x(int64_t(Key(0)));
    const __m256i finish1 = _mm256_set1_epi64x(int64_t(Key(1)));
    const __m256i finish2 = _mm256_set1_epi64x(int64_t(Key(2)));
    size_t column = 0;
    for (; column + 1 < across; column += 2) {
        __m256i state = start;
        for (size_t y = 0; y < 16; ++y)
            state = _mm256_aesenc_epi128(state, Load32(top + y * stride + 16 * column));
        state = _mm256_aesenc_epi128(_mm256_aesenc_epi128(state, finish1), finish2);
        hashes[column] = uint64_t(_mm256_extract_epi64(state, 0));
        hashes[column + 1] = uint64_t(_mm256_extract_epi64(state, 2));
    }
    if (column < across) {
        // The same chain on the 128-bit half alone, for an odd last cell.
        __m128i state = _mm256_castsi256_si128(start);
        for (size_t y = 0; y < 16; ++y)
            state = _mm_aesenc_si128(state, Load16(top + y * stride + 16 * column));
        state = _mm_aesenc_si128(_mm_aesenc_si128(state, _mm256_castsi256_si128(finish1)),
                                 _mm256_castsi256_si128(finish2));
        hashes[column] = uint64_t(_mm_cvtsi128_si64(state));
    }
}

// Equals for a 16-pixel cell, two of its rows against 32 bytes of the slot at
// a time.
QUARVEL_WIDE_TARGET bool Equals16Wide(const uint8_t* cell, size_t stride, const uint8_t* slot) {
    __m256i difference = _mm256_setzero_si256();
    for (size_t y = 0; y < 16; y += 2) {
        const __m256i rows =
            _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(cell + y * stride)), Load16(cell + (y + 1) * stride), 1);
        difference = _mm256_or_si256(difference, _mm256_xor_si256(rows, Load32(slot + 16 * y)));
    }
    return _mm256_testz_si256(difference, difference) != 0;
}

const RowKernels Wide8 = {&HashRow8Wide, &EqualsWords<8>};
const RowKernels Wide16 = {&HashRow16Wide, &Equals16Wide};

// 16-pixel cells are hashed with 256-bit AES rounds, so they take the wide
// kernels only where those exist too.
const RowKernels& Fastest(int32_t tileSize) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool vectorAes = avx2 && ProcessorHasVectorAes();
    if (tileSize == 16)
        return vectorAes ? Wide16 : Portable16;
    return avx2 ? Wide8 : Portable8;
}
#else
const RowKernels& Fastest(int32_t tileSize) { return tileSize == 16 ? Portable16 : Portable8; }
#endif

}  // namespace

const RowKernels& KernelsFor(int32_t tileSize, bool fastest) {
    if (fastest)
        return Fastest(tileSize);
    return tileSize == 16 ? Portable16 : Portable8;
}

}  // namespace quarvel::band
