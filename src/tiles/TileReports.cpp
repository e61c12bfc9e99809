/*
 * Works out what a cut map repeats and gathers it in one MapReport: used palette entries of equal
 * colour, how often tiles are used, tiles that are flips of others, and the distinct tiles for
 * each start of the grid. ReportOnMap runs the four in turn and gives the three that take a hook
 * their own share of the progress. The offsets weigh most: CountTilesAtOffsets sums a Fingerprint
 * per cell, CountDistinct sorts them and counts the different ones, and two buffers are handed on
 * from offset to offset. A cancelling hook ends the report by an exception, so no partial result
 * is returned.
 */
#include "tiles/TileReports.h"

#include "tiles/FlipClasses.h"
#include "tiles/SliceMap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace quarvel {
namespace {

// The reports ask their hook once per this many pixels read: about a
// megabyte, a fraction of a millisecond.
constexpr long PixelStride = long(1) << 20;

}  // namespace

std::vector<PaletteDuplicate> FindPaletteDuplicates(const EditingState& state, const TIndexedImage& map,
                                                    const ProgressHook& progress) {
    // Marked by index, so a colour repeated in entries that no cell uses makes no group. The
    // picture must cover the whole grid: rows are read up to MapTilesY * TileSize without
    // clipping.
    bool used[256] = {};
    const int32_t size = state.TileSize;
    const int32_t height = state.MapTilesY * size;
    ProgressTicker ticker(progress, double(height), PixelStride);
    for (int32_t y = 0; y < height; ++y) {
        ticker.Tick(double(y), long(state.MapTilesX) * size);
        const uint8_t* row = map.PixelRow(y);
        for (int32_t x = 0; x < state.MapTilesX * size; ++x)
            used[row[x]] = true;
    }
    const PaletteColors& palette = map.Palette();
    std::vector<PaletteDuplicate> duplicates;
    bool grouped[256] = {};
    for (int32_t i = 0; i < 256; ++i) {
        // An index already taken into a lower one's group opens none of its own: with 3, 7 and 9
        // alike, 3 collects {3, 7, 9}, and 7 and 9 are passed over here.
        if (!used[i] || grouped[i])
            continue;
        PaletteDuplicate group{palette[size_t(i)], {i}};
        for (int32_t j = i + 1; j < 256; ++j)
            if (used[j] && palette[size_t(j)] == palette[size_t(i)]) {
                group.Indices.push_back(j);
                grouped[j] = true;
            }
        if (group.Indices.size() > 1)
            duplicates.push_back(group);
    }
    return duplicates;
}

std::vector<UsesBin> UsesHistogram(const EditingState& state) {
    const std::vector<int32_t> uses = CountTileUses(state);
    std::vector<UsesBin> bins;
    if (uses.empty())
        return bins;
    const int32_t most = *std::max_element(uses.begin(), uses.end());
    bins.push_back({1, 1, 0});
    // With most = 5 this adds 2-2, 3-4 and 5-8, then stops. A 64-bit top can pass the largest
    // int32_t count without overflow.
    for (int64_t top = 2; bins.back().Most < most; top *= 2)
        bins.push_back({bins.back().Most + 1, top, 0});
    for (int32_t u : uses) {
        // Unused tiles have no bin, as the first one starts at 1.
        if (u < 1)
            continue;
        // Bin k holds 2^(k-1)+1 .. 2^k.
        size_t k = 0;
        // u = 5 passes 1, 2 and 4 and stops at 8, so k = 3, the bin 5-8; u = 1 stays at k = 0.
        while (int64_t(1) << k < u)
            ++k;
        ++bins[k].Tiles;
    }
    return bins;
}

const char* FlipName(Flip flip) {
    switch (flip) {
    case Flip::Horizontal: return "horizontal";
    case Flip::Vertical: return "vertical";
    case Flip::Both: return "both";
    }
    // Only a value that is no enumerator gets here.
    return "";
}

FlipReport FindFlipTwins(const EditingState& state, const ProgressHook& progress) {
    const FlipClasses classes = FindFlipClasses(state, progress);
    FlipReport report;
    report.Distinct = classes.Count;
    // Going up by tile number leaves Twins in ascending order of Twin. The representative itself
    // is skipped, so a class of three tiles gives two pairs.
    for (int32_t t = 0; t < int32_t(classes.ClassOf.size()); ++t) {
        const int32_t representative = classes.Representative[size_t(classes.ClassOf[size_t(t)])];
        if (representative == t)
            continue;
        // Flips undo themselves: the tile drawn so gives the representative too.
        const Orientation how = classes.FromRepresentative[size_t(t)];
        report.Twins.push_back({representative, t,
                                how == Orientation::Horizontal ? Flip::Horizontal
                                : how == Orientation::Vertical ? Flip::Vertical
                                                               : Flip::Both});
    }
    return report;
}

namespace {

// A cell's 128-bit fingerprint: two independent keyed sums of products over
// its rows of 8 bytes, each mixed at the end.
struct Fingerprint {
    // The radix sort's key; Low only tells apart cells whose High is the same.
    uint64_t High = 0;
    uint64_t Low = 0;
};

// Each step can be undone (a shifted xor, a product with an odd number), so different inputs stay
// different while their bits spread over the whole word.
uint64_t MixBits(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Multiplies the two 32-bit halves of the keyed word, which fits 64 bits; the sum may wrap. Adding
// the word itself keeps it in the result even when one keyed half is zero and the product
// vanishes.
uint64_t KeyedTerm(uint64_t word, uint64_t key) {
    const uint64_t keyed = word ^ key;
    return (keyed & 0xffffffffu) * (keyed >> 32) + word;
}

// Reads at most 8 bytes at any alignment; the bytes not read stay zero, so equal short rows give
// equal words.
uint64_t Word(const uint8_t* bytes, size_t count) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return word;
}

// Distinct fingerprints, sorted in place by a radix sort on the high half
// (its passes are sequential, where a hash set's lookups would jump about).
// A fingerprint moved costs the ticker as much as its 16 bytes read.
int64_t CountDistinct(std::vector<Fingerprint>& prints, std::vector<Fingerprint>& spare, ProgressTicker& ticker,
                      double done) {
    spare.resize(prints.size());
    std::vector<size_t> starts(1 << 16);
    // Four passes of 16 bits, lowest digit first, order the fingerprints by all 64 bits of High.
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const Fingerprint& p : prints) {
            ticker.Tick(done, 16);
            ++starts[(p.High >> shift) & 0xffff];
        }
        size_t next = 0;
        // Turns counts into the first index of each digit: counts 2, 0, 3 become 0, 2, 2.
        for (size_t& start : starts)
            next += std::exchange(start, next);
        // Fingerprints with the same digit keep their order, which the later passes need:
        // otherwise they would undo the sorting by the lower digits.
        for (const Fingerprint& p : prints) {
            ticker.Tick(done, 16);
            spare[starts[(p.High >> shift) & 0xffff]++] = p;
        }
        prints.swap(spare);
    }
    int64_t distinct = 0;
    // Equal High values now stand together, but Low is unsorted within such a run. When all its
    // Lows agree, the run is one distinct cell.
    for (size_t i = 0; i < prints.size();) {
        ticker.Tick(done, 16);
        size_t end = i + 1;
        bool sameLow = true;
        while (end < prints.size() && prints[end].High == prints[i].High) {
            sameLow &= prints[end].Low == prints[i].Low;
            ++end;
        }
        if (sameLow) {
            ++distinct;
        } else {
            // Different cells met in High alone: Lows 7, 5, 7 sort to 5, 7, 7 and count as two.
            std::vector<uint64_t> lows;
            for (size_t j = i; j < end; ++j)
                lows.push_back(prints[j].Low);
            std::sort(lows.begin(), lows.end());
            distinct += std::unique(lows.begin(), lows.end()) - lows.begin();
        }
        i = end;
    }
    return distinct;
}

}  // namespace

std::vector<OffsetCount> CountTilesAtOffsets(const TIndexedImage& map, int32_t tileSize,
                                             const ProgressHook& progress) {
    std::vector<OffsetCount> counts;
    if (tileSize <= 0)
        return counts;
    ProgressTicker ticker(progress, double(tileSize) * tileSize, PixelStride);
    const size_t size = size_t(tileSize);
    // Rounded up: a row of 12 pixels takes two words, the second holding 4 bytes.
    const size_t wordsPerRow = (size + 7) / 8;
    std::vector<Fingerprint> prints;
    std::vector<Fingerprint> spare;
    std::vector<uint64_t> highKeys(size * wordsPerRow);
    std::vector<uint64_t> lowKeys(size * wordsPerRow);
    // Each word position within a cell has its own pair of keys, so the same words in another
    // order give another sum.
    for (size_t position = 0; position < highKeys.size(); ++position) {
        highKeys[position] = MixBits(position * 2 + 1);
        lowKeys[position] = MixBits(position * 2 + 0x9e3779b97f4a7c15ull);
    }
    for (int32_t dy = 0; dy < tileSize; ++dy)
        for (int32_t dx = 0; dx < tileSize; ++dx) {
            const double offset = double(dy * tileSize + dx);
            ticker.Report(offset);
            // Only whole cells count: a width of 64 with tiles of 16 gives 4 across at dx = 0 but
            // 3 at dx = 1.
            const int64_t across = std::max(0, map.Width() - dx) / tileSize;
            const int64_t down = std::max(0, map.Height() - dy) / tileSize;
            prints.clear();
            // Offset (0, 0) comes first and has the most cells, so later offsets fit in the room
            // it reserved.
            prints.reserve(size_t(across * down));
            for (int64_t row = 0; row < down; ++row) {
                // The fingerprints take about half of an offset's work, the sorting the rest.
                ticker.Tick(offset + 0.5 * double(row) / double(down), long(across) * tileSize * tileSize);
                const size_t first = prints.size();
                // The new fingerprints start at zero, as the sums below need.
                prints.resize(first + size_t(across));
                for (size_t y = 0; y < size; ++y) {
                    const uint8_t* line = map.PixelRow(dy + int32_t(row) * tileSize + int32_t(y)) + dx;
                    // One word position is summed for the whole row of cells before the next, so
                    // the keys stay fixed in the inner loop and cell steps from tile to tile.
                    for (size_t w = 0; w < wordsPerRow; ++w) {
                        // The last word stops at the cell's edge. Eight bytes there would mix in
                        // the neighbour's pixels and make equal cells differ.
                        const size_t bytes = std::min<size_t>(8, size - 8 * w);
                        const uint64_t highKey = highKeys[y * wordsPerRow + w];
                        const uint64_t lowKey = lowKeys[y * wordsPerRow + w];
                        Fingerprint* p = prints.data() + first;
                        const uint8_t* cell = line + 8 * w;
                        if (bytes == 8) {
                            for (int64_t column = 0; column < across; ++column, ++p, cell += size) {
                                const uint64_t word = Word(cell, 8);
                                p->High += KeyedTerm(word, highKey);
                                p->Low += KeyedTerm(word, lowKey);
                            }
                        } else {
                            for (int64_t column = 0; column < across; ++column, ++p, cell += size) {
                                const uint64_t word = Word(cell, bytes);
                                p->High += KeyedTerm(word, highKey);
                                p->Low += KeyedTerm(word, lowKey);
                            }
                        }
                    }
                }
                // Mixing has to wait until all the cell's words are summed, since it does not
                // carry over to a sum.
                for (size_t i = first; i < prints.size(); ++i) {
                    prints[i].High = MixBits(prints[i].High);
                    prints[i].Low = MixBits(prints[i].Low ^ 0x632be59bd9b4e019ull);
                }
            }
            // The prints are reordered in here, which is harmless as only their number is used
            // afterwards.
            counts.push_back({dx, dy, across * down, CountDistinct(prints, spare, ticker, offset + 0.5)});
        }
    std::stable_sort(counts.begin(), counts.end(), [](const OffsetCount& a, const OffsetCount& b) {
        return std::tie(a.Distinct, a.Dy, a.Dx) < std::tie(b.Distinct, b.Dy, b.Dx);
    });
    return counts;
}

MapReport ReportOnMap(const EditingState& state, const TIndexedImage& map, const ProgressHook& progress) {
    MapReport report;
    // Shares of the work: the palette and the flips read the pixels about
    // once each, the offsets once per offset and again to sort.
    const double parts = 2.0 + 2.0 * double(state.TileSize) * state.TileSize;
    // With tiles of 16 pixels parts is 514: the palette and the flips get one 514th each, the
    // offsets the other 512.
    report.PaletteDuplicates = FindPaletteDuplicates(state, map, PartOfProgress(progress, 0, 1 / parts));
    report.Uses = UsesHistogram(state);
    // The first bin is always that of a single use.
    report.TilesUsedOnce = report.Uses.empty() || report.Uses.front().Most != 1 ? 0 : report.Uses.front().Tiles;
    report.Flips = FindFlipTwins(state, PartOfProgress(progress, 1 / parts, 2 / parts));
    report.Offsets = CountTilesAtOffsets(map, state.TileSize, PartOfProgress(progress, 2 / parts, 1));
    // The offsets are sorted by their distinct tiles, so (0, 0) may stand anywhere. Without any
    // offsets Current stays empty.
    for (const OffsetCount& count : report.Offsets)
        if (count.Dx == 0 && count.Dy == 0)
            report.Current = count;
    return report;
}

}  // namespace quarvel
