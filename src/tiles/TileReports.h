#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/MergeProgress.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

// Palette entries with one colour that the picture uses under several
// indices: tiles that look alike but count as different.
struct PaletteDuplicate {
    Rgb Color;
    std::vector<int32_t> Indices;  // ascending, two or more, each used by some cell
};

// Groups of used indices with equal RGB, ordered by their lowest index. Only
// the pixels inside cells count as used. One pass over the picture; throws
// MergeCancelledError when `progress` says stop.
std::vector<PaletteDuplicate> FindPaletteDuplicates(const EditingState& state, const TIndexedImage& map,
                                                    const ProgressHook& progress = {});

// Tiles by how often they are used: bins 1, 2, 3-4, 5-8, ... up to the bin
// of the most used tile, empty bins included.
struct UsesBin {
    int64_t Least = 0;
    int64_t Most = 0;
    int32_t Tiles = 0;
};
std::vector<UsesBin> UsesHistogram(const EditingState& state);

// A tile equal to an earlier-numbered one when flipped.
enum class Flip { Horizontal, Vertical, Both };
const char* FlipName(Flip flip);
struct FlipTwin {
    int32_t Tile = 0;  // the lower number
    int32_t Twin = 0;  // the tile that is Tile flipped
    Flip How = Flip::Horizontal;
};

// Distinct tiles when horizontal, vertical and both flips count as the same
// tile, and every tile that is a flip of a lower-numbered one, paired with
// the lowest such (a tile symmetric in itself pairs with nothing). Linear in
// tile pixels; throws MergeCancelledError when `progress` says stop.
struct FlipReport {
    int32_t Distinct = 0;
    std::vector<FlipTwin> Twins;
};
FlipReport FindFlipTwins(const EditingState& state, const ProgressHook& progress = {});

// The distinct tiles when the grid starts dx pixels right and dy down (the
// strips before and after are in no cell).
struct OffsetCount {
    int32_t Dx = 0;
    int32_t Dy = 0;
    int64_t Cells = 0;
    int64_t Distinct = 0;
};

// Every offset 0..tileSize-1 in both directions, fewest distinct tiles first
// (ties: fewer dy, then dx). Cells are told apart by a 128-bit fingerprint
// rather than compared byte by byte: two different cells would share one
// only by a chance of about cells^2 / 2^129. Each offset costs one pass
// over the picture and a radix sort of its cells; memory is 32 bytes a cell.
// Throws MergeCancelledError when `progress` says stop.
std::vector<OffsetCount> CountTilesAtOffsets(const TIndexedImage& map, int32_t tileSize,
                                             const ProgressHook& progress = {});

// Everything the report tells about a cut map: the window's Report tab and
// `quarvel-cli report` both show this one result.
struct MapReport {
    std::vector<PaletteDuplicate> PaletteDuplicates;
    std::vector<UsesBin> Uses;
    int32_t TilesUsedOnce = 0;
    FlipReport Flips;
    std::vector<OffsetCount> Offsets;    // every offset, fewest distinct tiles first
    std::optional<OffsetCount> Current;  // the offset (0, 0) the map is cut at
};

// The report on `map` cut as `state` says. Costs what CountTilesAtOffsets
// costs plus linear passes over the tiles; throws MergeCancelledError when
// `progress` says stop.
MapReport ReportOnMap(const EditingState& state, const TIndexedImage& map, const ProgressHook& progress = {});

}  // namespace quarvel
