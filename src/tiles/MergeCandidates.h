#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/TileCatalog.h"

#include <cstdint>
#include <vector>

namespace quarvel {

// One merge the user might make: every cell of tile From becomes tile To.
// Damage = Cells x Error: how much the picture would change.
struct MergeCandidate {
    int32_t From = 0;
    int32_t To = 0;
    int64_t Cells = 0;   // uses of From
    int32_t Pixels = 0;  // positions where the two tiles differ
    int64_t Error = 0;   // sum of the colour distances at those positions
    int64_t Damage = 0;

    friend bool operator==(const MergeCandidate& a, const MergeCandidate& b) {
        return a.From == b.From && a.To == b.To && a.Cells == b.Cells && a.Pixels == b.Pixels &&
               a.Error == b.Error && a.Damage == b.Damage;
    }
};

// The default radius: one eighth of a tile's pixels (8 for 8 x 8 tiles).
inline int32_t DefaultMaxPixels(int32_t tileSize) { return tileSize * tileSize / 8 > 0 ? tileSize * tileSize / 8 : 1; }

// The merge of `a` and `b` in its cheaper direction (at equal damage the
// less used tile is merged into the more used one, equal uses keep the lower
// number); a kept tile always survives. Error is the per-cell part of the
// damage (CellError), Damage everything the merge costs (MergeDamage).
MergeCandidate OrientedCandidate(const TileCatalog& catalog, int32_t a, int32_t b);

// Whether `a` and `b` may be offered as a merge at all: the rules allow it
// (the transparent entry) and at least one of them is not kept.
bool MayBeCandidate(const TileCatalog& catalog, int32_t a, int32_t b);

// Sorts by damage, then pixels, then the survivor's number, then the merged one's.
void SortCandidates(std::vector<MergeCandidate>& candidates);

// Every pair of distinct tiles that differ in at most `maxPixels` positions
// (1 <= maxPixels <= tile area), each once in its cheaper direction, sorted.
// Exact, and far from comparing every pair: the pixels are split into
// maxPixels + 1 disjoint blocks, two tiles that close agree on at least one
// of them, so only tiles sharing a block are compared, and a pair is kept
// only at the first block it shares. Costs the pairs sharing a block plus
// the sorting; memory for the block keys (8 bytes per tile and block) and
// the result. Throws MergeCancelledError when `progress` says stop.
std::vector<MergeCandidate> FindMergeCandidates(const TileCatalog& catalog, int32_t maxPixels,
                                                const ProgressHook& progress = {});

// The same pairs as (a, b) with a < b and their pixel counts, unsorted: the
// neighbourhoods the planner starts from.
struct TilePair {
    int32_t A = 0;
    int32_t B = 0;
    int32_t Pixels = 0;
};
std::vector<TilePair> FindNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress = {});

}  // namespace quarvel
