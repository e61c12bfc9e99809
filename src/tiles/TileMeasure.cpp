#include "tiles/TileMeasure.h"

#include "tiles/TileCatalog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARVEL_WIDE_CONTRASTS 1
#include <immintrin.h>
#endif

namespace quarvel {
namespace {

// Weights of the shape measure, in units of the colour error (see the README).
// The edge and detail weights live in the contrasts the catalog stores
// (EdgeContrast, DetailContrast), so these two stay 1: the tile summaries'
// lower bounds count both terms at weight 1.
constexpr int64_t EdgeHalves = 2;   // in halves: each changed stored contrast counts in full
constexpr int64_t DetailWeight = 1; // the change of the tile's detail
// Contrast across a cell border: what a merge adds there counts one and a
// half times (a new hard edge at the grid is the step the eye catches),
// what it takes away a tenth (the tile's own edge terms already price a
// line broken inside it).
constexpr int64_t SeamAddedHalves = 3;
constexpr int64_t SeamRemovedTenths = 1;
// Contrast floors: pixel pairs closer than this are texture, not edges.
constexpr int32_t EdgeFloor = 150;
constexpr int32_t DetailFloor = 200;

// The runs of 32 contrasts of ContrastChangeUpTo, added to `sum` until they
// end or `sum` passes `bound`: returns where they stopped. |a - b| of
// unsigned 16-bit values is the larger of the two saturated differences,
// widened to 32 bits before it is summed.
size_t ContrastRuns(const uint16_t* a, const uint16_t* b, size_t length, int64_t bound, int64_t& sum) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 32 <= length && sum <= bound; i += 32) {
        __m128i lanes = zero;
        for (size_t j = i; j < i + 32; j += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
            const __m128i d = _mm_or_si128(_mm_subs_epu16(x, y), _mm_subs_epu16(y, x));
            lanes = _mm_add_epi32(lanes, _mm_add_epi32(_mm_unpacklo_epi16(d, zero), _mm_unpackhi_epi16(d, zero)));
        }
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
        sum += int64_t(uint32_t(_mm_cvtsi128_si32(lanes)));
    }
#else
    (void)a, (void)b, (void)length, (void)bound, (void)sum;
#endif
    return i;
}

#if defined(QUARVEL_WIDE_CONTRASTS)
// ContrastRuns with 256-bit vectors, chosen at run time as the build targets
// the plain x86-64 instruction set: the same runs between two looks at the
// bound, so the same sums and the same point of giving up.
__attribute__((target("avx2"))) size_t ContrastRunsWide(const uint16_t* a, const uint16_t* b, size_t length,
                                                        int64_t bound, int64_t& sum) {
    size_t i = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 32 <= length && sum <= bound; i += 32) {
        __m256i lanes = zero;
        for (size_t j = i; j < i + 32; j += 16) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + j));
            const __m256i d = _mm256_or_si256(_mm256_subs_epu16(x, y), _mm256_subs_epu16(y, x));
            lanes = _mm256_add_epi32(lanes,
                                     _mm256_add_epi32(_mm256_unpacklo_epi16(d, zero), _mm256_unpackhi_epi16(d, zero)));
        }
        __m128i half = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
        sum += int64_t(uint32_t(_mm_cvtsi128_si32(half)));
    }
    return i;
}
#endif

// The sum of |a[i] - b[i]| over `length` contrasts, giving up (and
// returning some larger value) once it exceeds `bound`.
int64_t ContrastChangeUpTo(const uint16_t* a, const uint16_t* b, size_t length, int64_t bound) {
    int64_t sum = 0;
#if defined(QUARVEL_WIDE_CONTRASTS)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    size_t i = avx2 ? ContrastRunsWide(a, b, length, bound, sum) : ContrastRuns(a, b, length, bound, sum);
#else
    size_t i = ContrastRuns(a, b, length, bound, sum);
#endif
    if (sum > bound)
        return sum;
    for (; i < length; i += 16) {
        const size_t end = i + 16 < length ? i + 16 : length;
        for (size_t j = i; j < end; ++j)
            sum += std::abs(int32_t(a[j]) - int32_t(b[j]));
        if (sum > bound)
            break;
    }
    return sum;
}

int64_t EdgeTerm(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how, int64_t bound) {
    const size_t length = size_t(catalog.TileArea) * 2;
    const int64_t sum = ContrastChangeUpTo(catalog.Contrasts(t, Orientation::AsIs), catalog.Contrasts(s, how), length,
                                           bound * 2 / EdgeHalves);
    return sum * EdgeHalves / 2;
}

}  // namespace

uint16_t EdgeContrast(int32_t d, int32_t along) {
    const int64_t raw = std::max(0, d - EdgeFloor);
    const int64_t line = std::max(0, std::min(d, along) - EdgeFloor);
    return uint16_t(std::min<int64_t>(65535, (3 * line + raw + 1) / 2));
}

int64_t DetailContrast(int32_t d) { return (std::max(0, d - DetailFloor) + 2) / 4; }

const char* MeasureName(DamageMeasure measure) { return measure == DamageMeasure::Color ? "color" : "shape"; }

std::optional<DamageMeasure> MeasureFromName(const std::string& name) {
    if (name == "color")
        return DamageMeasure::Color;
    if (name == "shape")
        return DamageMeasure::Shape;
    return std::nullopt;
}

namespace {

int64_t CellErrorAsUpTo(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how, int64_t bound) {
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s, how);
    const int32_t area = catalog.TileArea;
    int64_t sum = 0;
    const bool shape = catalog.Measure == DamageMeasure::Shape;
    if (shape)
        sum += DetailWeight * std::abs(catalog.Detail[size_t(t)] - catalog.Detail[size_t(s)]);
    const ColorDistanceTable& costs = catalog.PixelCosts;
    // Eight pixels at a time; runs of eight equal pixels cost nothing (an
    // entry is 0 from itself), which is most of a near-duplicate.
    int32_t i = 0;
    for (; i + 8 <= area && sum <= bound; i += 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (wa == wb)
            continue;
        for (int32_t j = i; j < i + 8; ++j)
            sum += costs(a[j], b[j]);
    }
    for (; i < area && sum <= bound; ++i)
        sum += costs(a[i], b[i]);
    if (shape && sum <= bound)
        sum += EdgeTerm(catalog, t, s, how, bound - sum);
    return sum;
}

// The seams of merging `t` into `s` drawn in `how`, giving up (and returning
// some larger value) once they exceed `bound`.
int64_t SeamDamageAsUpTo(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how, int64_t bound) {
    if (catalog.Measure != DamageMeasure::Shape)
        return 0;
    const int32_t size = catalog.TileSize;
    const int32_t last = size - 1;
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s, how);
    const uint32_t* entries = catalog.SeamBlock(t);
    // Where the entries of border pair k begin, from the block's offsets.
    const auto begin = [&](int32_t k) { return (entries[k / 2] >> (16 * (k % 2))) & 0xFFFF; };
    int64_t sum = 0;
    // The border pairs side by side: the top row, the bottom row, the left
    // column, the right column, each pixel's first one and the step between them.
    const int32_t first[4] = {0, last * size, 0, last};
    const int32_t step[4] = {1, 1, size, size};
    int32_t k = 0;
    for (int32_t side = 0; side < 4; ++side)
        for (int32_t i = 0, inside = first[side]; i < size; ++i, inside += step[side], ++k) {
            const uint8_t was = a[inside];
            const uint8_t now = b[inside];
            if (was == now)
                continue;
            const uint16_t* toNow = catalog.Distances.Row(now);
            const uint16_t* toWas = catalog.Distances.Row(was);
            for (uint32_t e = begin(k), end = begin(k + 1); e < end; ++e) {
                const uint8_t q = uint8_t(entries[e] >> 24);
                const int64_t cells = entries[e] & 0xFFFFFF;
                // Rounded per neighbour colour, so that the price stays a sum
                // over the cells. One of the two parts is 0: no branch to guess.
                const int32_t change = int32_t(toNow[q]) - int32_t(toWas[q]);
                const int64_t added = std::max(change, 0);
                const int64_t removed = std::max(-change, 0);
                sum += cells * ((SeamAddedHalves * added + 1) / 2 + (SeamRemovedTenths * removed + 5) / 10);
            }
            if (sum > bound)
                return sum;
        }
    return sum;
}

int64_t SeamDamageAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    return SeamDamageAsUpTo(catalog, t, s, how, ForbiddenDamage);
}

// The orientations a catalog lets a tile take: all four with flips.
int32_t Ways(const TileCatalog& catalog) { return catalog.Flips ? 4 : 1; }

}  // namespace

int64_t CellErrorUpTo(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound) {
    int64_t best = CellErrorAsUpTo(catalog, t, s, Orientation::AsIs, bound);
    for (int32_t how = 1; how < Ways(catalog); ++how)
        best = std::min(best, CellErrorAsUpTo(catalog, t, s, Orientation(how), std::min(bound, best)));
    return best;
}

int64_t CellError(const TileCatalog& catalog, int32_t t, int32_t s) {
    return CellErrorUpTo(catalog, t, s, ForbiddenDamage);
}

bool MayMergeAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    if (catalog.Transparent < 0)
        return true;
    if (how == Orientation::AsIs) {
        const uint64_t* a = catalog.TransparentMasks.data() + size_t(t) * size_t(catalog.MaskWords);
        const uint64_t* b = catalog.TransparentMasks.data() + size_t(s) * size_t(catalog.MaskWords);
        for (int32_t w = 0; w < catalog.MaskWords; ++w)
            if (a[w] != b[w])
                return false;
        return true;
    }
    const uint8_t* a = catalog.Tile(t);
    const uint8_t* b = catalog.Tile(s, how);
    for (int32_t i = 0; i < catalog.TileArea; ++i)
        if ((a[i] == catalog.Transparent) != (b[i] == catalog.Transparent))
            return false;
    return true;
}

bool MayMerge(const TileCatalog& catalog, int32_t t, int32_t s) {
    for (int32_t how = 0; how < Ways(catalog); ++how)
        if (MayMergeAs(catalog, t, s, Orientation(how)))
            return true;
    return false;
}

int64_t CellErrorAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    return CellErrorAsUpTo(catalog, t, s, how, ForbiddenDamage);
}

int64_t MergeDamageAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    if (!MayMergeAs(catalog, t, s, how))
        return ForbiddenDamage;
    return catalog.Uses[size_t(t)] * CellErrorAsUpTo(catalog, t, s, how, ForbiddenDamage) +
           SeamDamageAs(catalog, t, s, how);
}

FlipChoice BestFlip(const TileCatalog& catalog, int32_t t, int32_t s) {
    FlipChoice best;
    const int64_t uses = catalog.Uses[size_t(t)];
    for (int32_t way = 0; way < Ways(catalog); ++way) {
        const Orientation how = Orientation(way);
        if (!MayMergeAs(catalog, t, s, how))
            continue;
        // Cells first: an orientation whose cells alone cost more is out.
        const int64_t cell = CellErrorAsUpTo(catalog, t, s, how, uses > 0 ? best.Damage / uses : ForbiddenDamage);
        if (uses > 0 && cell * uses > best.Damage)
            continue;
        // Seams that pass the best so far need not be summed to the end.
        const int64_t damage = uses * cell + SeamDamageAsUpTo(catalog, t, s, how, best.Damage - uses * cell);
        if (damage < best.Damage)
            best = {how, damage};
    }
    return best;
}

int64_t MergeDamageUpTo(const TileCatalog& catalog, int32_t t, int32_t s, int64_t bound) {
    const int64_t uses = catalog.Uses[size_t(t)];
    if (!catalog.Flips) {
        if (!MayMergeAs(catalog, t, s, Orientation::AsIs))
            return ForbiddenDamage;
        const int64_t cell = CellErrorAsUpTo(catalog, t, s, Orientation::AsIs, bound / uses);
        if (cell * uses > bound)
            return cell * uses;
        return cell * uses + SeamDamageAsUpTo(catalog, t, s, Orientation::AsIs, bound - cell * uses);
    }
    bool allowed = false;
    int64_t best = bound + 1;
    for (int32_t way = 0; way < Ways(catalog); ++way) {
        const Orientation how = Orientation(way);
        if (!MayMergeAs(catalog, t, s, how))
            continue;
        allowed = true;
        const int64_t limit = std::min(bound, best);
        const int64_t cell = CellErrorAsUpTo(catalog, t, s, how, limit / uses);
        if (cell * uses > limit)
            continue;
        best = std::min(best, cell * uses + SeamDamageAsUpTo(catalog, t, s, how, limit - cell * uses));
    }
    return allowed ? best : ForbiddenDamage;
}

int64_t SeamDamage(const TileCatalog& catalog, int32_t t, int32_t s) {
    if (!catalog.Flips)
        return SeamDamageAs(catalog, t, s, Orientation::AsIs);
    if (catalog.Measure != DamageMeasure::Shape && catalog.Transparent < 0)
        return 0;
    const FlipChoice best = BestFlip(catalog, t, s);
    if (best.Damage >= ForbiddenDamage)
        return 0;
    return std::max<int64_t>(0, best.Damage - catalog.Uses[size_t(t)] * CellError(catalog, t, s));
}

int64_t MergeDamage(const TileCatalog& catalog, int32_t t, int32_t s) {
    if (!catalog.Flips)
        return MergeDamageAs(catalog, t, s, Orientation::AsIs);
    return BestFlip(catalog, t, s).Damage;
}

int32_t DifferingPixelsAs(const TileCatalog& catalog, int32_t t, int32_t s, Orientation how) {
    return CountDifferingPixels(catalog.Tile(t), catalog.Tile(s, how), catalog.TileArea);
}

int32_t FewestDifferingPixels(const TileCatalog& catalog, int32_t t, int32_t s) {
    int32_t fewest = DifferingPixelsAs(catalog, t, s, Orientation::AsIs);
    for (int32_t how = 1; how < Ways(catalog); ++how)
        fewest = std::min(fewest, DifferingPixelsAs(catalog, t, s, Orientation(how)));
    return fewest;
}

}  // namespace quarvel
