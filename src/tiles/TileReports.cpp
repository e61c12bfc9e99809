#include "tiles/TileReports.h"

#include "tiles/SliceMap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace quarvel {
namespace {

std::vector<uint8_t> Flipped(const uint8_t* tile, int32_t size, Flip flip) {
    std::vector<uint8_t> out(size_t(size) * size_t(size));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t sx = flip == Flip::Vertical ? x : size - 1 - x;
            const int32_t sy = flip == Flip::Horizontal ? y : size - 1 - y;
            out[size_t(y) * size_t(size) + size_t(x)] = tile[size_t(sy) * size_t(size) + size_t(sx)];
        }
    return out;
}

struct BytesHash {
    size_t operator()(const std::string& bytes) const { return std::hash<std::string>()(bytes); }
};

}  // namespace

std::vector<PaletteDuplicate> FindPaletteDuplicates(const TEditingState& state, const TIndexedImage& map) {
    bool used[256] = {};
    const int32_t size = state.TileSize;
    for (int32_t y = 0; y < state.MapTilesY * size; ++y) {
        const uint8_t* row = map.PixelRow(y);
        for (int32_t x = 0; x < state.MapTilesX * size; ++x)
            used[row[x]] = true;
    }
    const TPalette& palette = map.Palette();
    std::vector<PaletteDuplicate> duplicates;
    bool grouped[256] = {};
    for (int32_t i = 0; i < 256; ++i) {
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

std::vector<UsesBin> UsesHistogram(const TEditingState& state) {
    const std::vector<int32_t> uses = CountTileUses(state);
    std::vector<UsesBin> bins;
    if (uses.empty())
        return bins;
    const int32_t most = *std::max_element(uses.begin(), uses.end());
    bins.push_back({1, 1, 0});
    for (int64_t top = 2; bins.back().Most < most; top *= 2)
        bins.push_back({bins.back().Most + 1, top, 0});
    for (int32_t u : uses) {
        if (u < 1)
            continue;
        // Bin k holds 2^(k-1)+1 .. 2^k.
        size_t k = 0;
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
    return "";
}

FlipReport FindFlipTwins(const TEditingState& state) {
    FlipReport report;
    const size_t bytes = size_t(TileBytes(state));
    std::unordered_map<std::string, int32_t, BytesHash> byContent;
    byContent.reserve(size_t(state.TileCount));
    for (int32_t t = 0; t < state.TileCount; ++t) {
        const uint8_t* slot = TileSlot(state, t);
        byContent.emplace(std::string(reinterpret_cast<const char*>(slot), bytes), t);
    }
    for (int32_t t = 0; t < state.TileCount; ++t) {
        int32_t lowest = t;
        Flip how = Flip::Horizontal;
        for (Flip flip : {Flip::Horizontal, Flip::Vertical, Flip::Both}) {
            const std::vector<uint8_t> image = Flipped(TileSlot(state, t), state.TileSize, flip);
            const auto found = byContent.find(std::string(image.begin(), image.end()));
            if (found != byContent.end() && found->second < lowest) {
                lowest = found->second;
                how = flip;
            }
        }
        if (lowest == t)
            ++report.Distinct;
        else
            report.Twins.push_back({lowest, t, how});
    }
    return report;
}

std::vector<OffsetCount> CountTilesAtOffsets(const TIndexedImage& map, int32_t tileSize,
                                             const ProgressHook& progress) {
    std::vector<OffsetCount> counts;
    if (tileSize <= 0)
        return counts;
    ProgressTicker ticker(progress, double(tileSize) * tileSize, 1);
    TIndexedImage cut;
    TEditingState state;
    state.TileSize = tileSize;
    for (int32_t dy = 0; dy < tileSize; ++dy)
        for (int32_t dx = 0; dx < tileSize; ++dx) {
            ticker.Report(double(dy * tileSize + dx));
            const int32_t width = std::max(0, map.Width() - dx) / tileSize * tileSize;
            const int32_t height = std::max(0, map.Height() - dy) / tileSize * tileSize;
            OffsetCount count{dx, dy, int64_t(width / tileSize) * (height / tileSize), 0};
            if (width > 0 && height > 0) {
                cut.Resize(width, height);
                for (int32_t y = 0; y < height; ++y)
                    std::memcpy(cut.PixelRow(y), map.PixelRow(y + dy) + dx, size_t(width));
                try {
                    SliceMap(state, cut);
                    count.Distinct = state.TileCount;
                } catch (const TileLimitError& error) {
                    count.Distinct = error.DistinctTiles();
                }
            }
            counts.push_back(count);
        }
    std::stable_sort(counts.begin(), counts.end(), [](const OffsetCount& a, const OffsetCount& b) {
        return std::tie(a.Distinct, a.Dy, a.Dx) < std::tie(b.Distinct, b.Dy, b.Dx);
    });
    return counts;
}

}  // namespace quarvel
