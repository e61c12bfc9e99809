#include "tiles/TileSummaries.h"

#include "tiles/Prefetch.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// A 256-bit form of the distance, compiled for AVX on its own and chosen at
// run time, as the build itself targets the plain x86-64 instruction set.
// AVX alone, without FMA: no product may be fused into a sum, so that both
// forms give the same floats.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARVEL_WIDE_DISTANCE 1
#include <immintrin.h>
#define QUARVEL_AVX_TARGET __attribute__((target("avx")))
#endif

namespace quarvel::planning {

namespace {

// How many tiles ahead a projection asks for a vector before reading it.
constexpr size_t Ahead = 8;

}  // namespace

TileSummaries::TileSummaries(const TileCatalog& catalog) {
    const size_t n = size_t(catalog.TileCount);
    const int32_t size = catalog.TileSize;
    // The palette's OKLab coordinates as the distance table scales them.
    float lab[256][3] = {};
    for (size_t i = 0; i < 256; ++i) {
        const OklabColor c = ToOklab(catalog.Palette[i]);
        lab[i][0] = float(1000 * c.L);
        lab[i][1] = float(1000 * c.A);
        lab[i][2] = float(1000 * c.B);
    }
    detail_.assign(n, 0);
    ways_ = catalog.Flips ? 4 : 1;
    quarters_.assign(n * size_t(ways_) * Length, 0);
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    for (size_t v = 0; v < n * size_t(ways_); ++v) {
        const size_t t = v / size_t(ways_);
        const Orientation how = Orientation(v % size_t(ways_));
        const uint8_t* p = catalog.Tile(int32_t(t), how);
        float* block = quarters_.data() + v * Length;
        const uint16_t* right = shape ? catalog.Contrasts(int32_t(t), how) : nullptr;
        const uint16_t* down = shape ? right + catalog.TileArea : nullptr;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const int32_t i = y * size + x;
                const float* c = lab[p[i]];
                float* b = block + (y * Side / size) * Side + x * Side / size;
                for (int32_t k = 0; k < 3; ++k)
                    b[k * Blocks] += c[k];
                if (shape)
                    b[3 * Blocks] += float(right[i] + down[i]);
            }
        detail_[t] = shape ? float(catalog.Detail[t]) : 0.0f;
    }
    // Half a unit per pixel from the table's rounding, one from the halved
    // edge term, and a margin for the single-precision sums.
    slack_ = catalog.TileArea / 2 + 2 + catalog.TileArea / 8;
}

float TileSummaries::Distance(int32_t t, int32_t s) const {
    float least = DistanceAs(t, s, 0);
    for (int32_t how = 1; how < ways_; ++how)
        least = std::min(least, DistanceAs(t, s, how));
    return least;
}

int64_t TileSummaries::LowerBound(int32_t t, int32_t s, int64_t bound) const {
    int64_t least = int64_t(DistanceAs(t, s, 0)) - slack_;
    for (int32_t how = 1; how < ways_ && least > bound; ++how)
        least = std::min(least, int64_t(DistanceAs(t, s, how)) - slack_);
    return least;
}

namespace {

// The blocks' part of the distance between two summary vectors: the detail
// term in full, the edge term at least block by block. Four blocks side by
// side, summed in the same order with or without vectors.
inline float BlockDistance(const float* a, const float* b) {
    constexpr int32_t Blocks = TileSummaries::Blocks;
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 lanes = _mm_setzero_ps();
    for (int32_t q = 0; q < Blocks; q += 4) {
        const __m128 l = _mm_sub_ps(_mm_loadu_ps(a + q), _mm_loadu_ps(b + q));
        const __m128 x = _mm_sub_ps(_mm_loadu_ps(a + Blocks + q), _mm_loadu_ps(b + Blocks + q));
        const __m128 y = _mm_sub_ps(_mm_loadu_ps(a + 2 * Blocks + q), _mm_loadu_ps(b + 2 * Blocks + q));
        const __m128 c = _mm_sub_ps(_mm_loadu_ps(a + 3 * Blocks + q), _mm_loadu_ps(b + 3 * Blocks + q));
        const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(l, l), _mm_mul_ps(x, x)), _mm_mul_ps(y, y)));
        lanes = _mm_add_ps(lanes, _mm_add_ps(length, _mm_andnot_ps(sign, c)));
    }
    float lane[4];
    _mm_storeu_ps(lane, lanes);
#else
    float lane[4] = {};
    for (int32_t q = 0; q < Blocks; q += 4)
        for (int32_t j = 0; j < 4; ++j) {
            const float l = a[q + j] - b[q + j];
            const float x = a[Blocks + q + j] - b[Blocks + q + j];
            const float y = a[2 * Blocks + q + j] - b[2 * Blocks + q + j];
            const float c = a[3 * Blocks + q + j] - b[3 * Blocks + q + j];
            lane[j] += std::sqrt((l * l + x * x) + y * y) + std::fabs(c);
        }
#endif
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

#if defined(QUARVEL_WIDE_DISTANCE)
// BlockDistance eight blocks at a time: the same lengths, summed in the same
// order (block q + 4 then q + 8, q + 12 onto each of the first four).
QUARVEL_AVX_TARGET float BlockDistanceWide(const float* a, const float* b) {
    constexpr int32_t Blocks = TileSummaries::Blocks;
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 half[2];
    for (int32_t h = 0; h < 2; ++h) {
        const int32_t q = 8 * h;
        const __m256 l = _mm256_sub_ps(_mm256_loadu_ps(a + q), _mm256_loadu_ps(b + q));
        const __m256 x = _mm256_sub_ps(_mm256_loadu_ps(a + Blocks + q), _mm256_loadu_ps(b + Blocks + q));
        const __m256 y = _mm256_sub_ps(_mm256_loadu_ps(a + 2 * Blocks + q), _mm256_loadu_ps(b + 2 * Blocks + q));
        const __m256 c = _mm256_sub_ps(_mm256_loadu_ps(a + 3 * Blocks + q), _mm256_loadu_ps(b + 3 * Blocks + q));
        const __m256 length =
            _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(l, l), _mm256_mul_ps(x, x)), _mm256_mul_ps(y, y)));
        half[h] = _mm256_add_ps(length, _mm256_andnot_ps(sign, c));
    }
    __m128 lanes = _mm_add_ps(_mm256_castps256_ps128(half[0]), _mm256_extractf128_ps(half[0], 1));
    lanes = _mm_add_ps(lanes, _mm256_castps256_ps128(half[1]));
    lanes = _mm_add_ps(lanes, _mm256_extractf128_ps(half[1], 1));
    float lane[4];
    _mm_storeu_ps(lane, lanes);
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

QUARVEL_AVX_TARGET void GroupDistancesWide(const float* vectors, const float* details, const int32_t* tiles,
                                           size_t count, float* out) {
    constexpr size_t Length = TileSummaries::Length;
    for (size_t i = 0; i < count; ++i) {
        const float* a = vectors + size_t(tiles[i]) * Length;
        const float detail = details[size_t(tiles[i])];
        for (size_t j = i + 1; j < count; ++j)
            out[i * count + j] = std::fabs(detail - details[size_t(tiles[j])]) +
                                 BlockDistanceWide(a, vectors + size_t(tiles[j]) * Length);
    }
}

// Project with one 256-bit sum for the eight: each lane adds the same
// products in the same order as the plain form. `stride` floats lie
// between the vectors of two tiles.
QUARVEL_AVX_TARGET void ProjectWide(const float* vectors, size_t stride, const int32_t* tiles, size_t count,
                                    const float* direction, float* out) {
    constexpr size_t Length = TileSummaries::Length;
    for (size_t i = 0; i < count; ++i) {
        if (i + Ahead < count)
            for (size_t k = 0; k < Length; k += 16)
                Prefetch(vectors + size_t(tiles[i + Ahead]) * stride + k);
        const float* v = vectors + size_t(tiles[i]) * stride;
        __m256 sums = _mm256_setzero_ps();
        for (size_t k = 0; k < Length; k += 8)
            sums = _mm256_add_ps(sums, _mm256_mul_ps(_mm256_loadu_ps(v + k), _mm256_loadu_ps(direction + k)));
        float lane[8];
        _mm256_storeu_ps(lane, sums);
        out[i] = ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
    }
}
#endif

}  // namespace

float TileSummaries::DistanceAs(int32_t t, int32_t s, int32_t how) const {
    const float* a = quarters_.data() + size_t(t) * size_t(ways_) * Length;
    const float* b = quarters_.data() + (size_t(s) * size_t(ways_) + size_t(how)) * Length;
    return std::fabs(detail_[size_t(t)] - detail_[size_t(s)]) + BlockDistance(a, b);
}

void TileSummaries::GroupDistances(const int32_t* tiles, size_t count, float* out) const {
#if defined(QUARVEL_WIDE_DISTANCE)
    // The drawn orientation is each tile's first vector: without flips the only one.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx && ways_ == 1) {
        GroupDistancesWide(quarters_.data(), detail_.data(), tiles, count, out);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        const float* a = Vector(tiles[i]);
        const float detail = detail_[size_t(tiles[i])];
        for (size_t j = i + 1; j < count; ++j)
            out[i * count + j] = std::fabs(detail - detail_[size_t(tiles[j])]) + BlockDistance(a, Vector(tiles[j]));
    }
}

void TileSummaries::Project(const int32_t* tiles, size_t count, const float* direction, float* out) const {
#if defined(QUARVEL_WIDE_DISTANCE)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        ProjectWide(quarters_.data(), size_t(ways_) * Length, tiles, count, direction, out);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        if (i + Ahead < count)
            for (int32_t k = 0; k < Length; k += 16)
                Prefetch(Vector(tiles[i + Ahead]) + k);
        const float* v = Vector(tiles[i]);
        float sums[8] = {};
        for (int32_t k = 0; k < Length; k += 8)
            for (int32_t j = 0; j < 8; ++j)
                sums[j] += v[k + j] * direction[k + j];
        out[i] = ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
    }
}

}  // namespace quarvel::planning
