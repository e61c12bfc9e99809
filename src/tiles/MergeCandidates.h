#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/TileCatalog.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quarvel {

// One merge the user might make: every cell of tile From becomes tile To.
// Damage = Cells x Error: how much the picture would change. With flips,
// From and To are classes of the catalog, and From's cells become To drawn
// in Flip (then composed with how each cell draws From's class).
struct MergeCandidate {
    int32_t From = 0;
    int32_t To = 0;
    int64_t Cells = 0;   // uses of From
    int32_t Pixels = 0;  // positions where the two tiles differ (To drawn in Flip)
    int64_t Error = 0;   // sum of the colour distances at those positions
    int64_t Damage = 0;
    Orientation Flip = Orientation::AsIs;

    friend bool operator==(const MergeCandidate& a, const MergeCandidate& b) {
        return a.From == b.From && a.To == b.To && a.Cells == b.Cells && a.Pixels == b.Pixels &&
               a.Error == b.Error && a.Damage == b.Damage && a.Flip == b.Flip;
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

// Sorts by damage, then pixels, then the survivor's number, then the merged
// one's. Sorts in runs that it then merges, asking `progress` every few
// milliseconds, as a list of every pair may be millions long; throws
// MergeCancelledError when it says stop, leaving the list in some order.
void SortCandidates(std::vector<MergeCandidate>& candidates, const ProgressHook& progress = {});

// The first candidates of a search, in its order, and how many it found.
struct CandidateSelection {
    std::vector<MergeCandidate> Best;
    int64_t Total = 0;  // every pair within the pixel limit, Best included

    int64_t More() const { return Total - int64_t(Best.size()); }
};

// Pairs of distinct tiles that differ in at most `maxPixels` positions
// (1 <= maxPixels <= tile area; with flips in the orientation where they
// differ least), each once in its cheaper direction, in the
// order of SortCandidates: the first `limit` of them and the count of all.
// Exact, and far from comparing every pair: the pixels are split into
// maxPixels + 1 disjoint blocks, two tiles that close agree on at least one
// of them, so only tiles sharing a block are compared, and a pair is kept
// only at the first block it shares (with blocks too small to tell tiles
// apart, every pair is compared). Only about `limit` candidates are held at
// a time (twice that at most, cut back to the best by a partial selection),
// and once `limit` are held a pair's colour error is summed only until it
// cannot rank among them, so time is the pair search plus little, and
// memory is the block keys (8 bytes per tile and block) plus the kept
// candidates, whatever the number of pairs. Throws MergeCancelledError when
// `progress` says stop, which it is asked every fraction of a millisecond.
CandidateSelection FindBestMergeCandidates(const TileCatalog& catalog, int32_t maxPixels, size_t limit,
                                           const ProgressHook& progress = {});

// Every candidate of that search, sorted: memory in proportion to the pairs,
// so for small maps and checks; a window or a report lists the best of them.
std::vector<MergeCandidate> FindMergeCandidates(const TileCatalog& catalog, int32_t maxPixels,
                                                const ProgressHook& progress = {});

// The same pairs as (a, b) with a < b and their pixel counts (with flips the
// fewest over the orientations), unsorted: the neighbourhoods the planner
// starts from.
struct TilePair {
    int32_t A = 0;
    int32_t B = 0;
    int32_t Pixels = 0;
};
std::vector<TilePair> FindNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress = {});

// The same pairs handed to `visit` one by one, held nowhere: for callers that
// keep only some of them.
void VisitNearPairs(const TileCatalog& catalog, int32_t maxPixels, const ProgressHook& progress,
                    const std::function<void(const TilePair&)>& visit);

// Those of the pairs found where at most `groupMost` tiles agree on a block,
// which costs about the tiles times the blocks times `groupMost` at most,
// however many pairs are near: on textured ground most tiles are within a
// few pixels of thousands of others. crowded[t] is set to 1 for each tile
// some of whose pairs may have been passed over, 0 for a tile all of whose
// pairs were visited.
void VisitNearPairsInSmallGroups(const TileCatalog& catalog, int32_t maxPixels, size_t groupMost,
                                 const ProgressHook& progress, const std::function<void(const TilePair&)>& visit,
                                 std::vector<uint8_t>& crowded);

}  // namespace quarvel
