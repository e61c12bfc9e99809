#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/TileCatalog.h"

#include <cstdint>
#include <vector>

namespace quarvel {

// One merge of a plan: every cell of tile From becomes its survivor To. Tiles
// are named by their numbers in the map as loaded and by their first cells,
// so the plan can be checked against a map before it is applied.
struct MergeStep {
    int32_t From = 0;
    int32_t To = 0;
    CellPosition FromCell;
    CellPosition ToCell;
    int64_t Cells = 0;   // uses of From
    int32_t Pixels = 0;  // positions where From and To differ
    int64_t Damage = 0;  // what the merge costs under the plan's measure (MergeDamage)
    int32_t TilesAfter = 0;
    // In a plan with flips: From's cells take To drawn in this orientation,
    // composed with how each cell's tile mirrors From (see PlanCellChanges).
    Orientation Flip = Orientation::AsIs;
};

// Merges that bring a map down to Budget distinct tiles, or as near as the
// pixel limit allows (Reached). The steps come cheapest first, so stopping
// part way still leaves the best of them applied; their damages add up to
// TotalDamage, each measured against the tiles of the map as loaded.
struct MergePlan {
    int32_t TileSize = 0;
    int32_t TileCount = 0;
    int32_t Budget = 0;
    int32_t Reached = 0;
    int32_t MaxPixels = 0;  // 0: a tile may go to any survivor
    DamageMeasure Measure = DamageMeasure::Shape;
    // Tiles that differ only by a flip count once: TileCount, Budget, Reached
    // and TilesAfter count classes, and each step merges From's whole class.
    bool Flips = false;
    std::vector<MergeStep> Steps;
    int64_t TotalDamage = 0;
};

// Chooses at most `budget` survivors and sends every other tile to a
// survivor near it, keeping the total damage low: a greedy start that keeps
// removing the survivor whose tiles move at the least cost, then swaps of a
// survivor for another tile while the total falls (priced against every
// tile when the budget is a handful). Without a pixel limit each tile knows
// its nearest few tiles, found in about n log n, and goes to the nearest
// survivor among those and their survivors (ties: more used, then lower
// number), which is the nearest of all for nearly every tile; a tile with
// none there is searched across every survivor. With `maxPixels` > 0 a
// tile may only go to a survivor within that many pixels, and goes to the
// nearest of them; the plan then stops where no such merge is left and
// reports the count it reached. Each tile then knows its nearest few within
// the limit (every one where they are few), and the survivors beyond that
// list are searched where it may not hold them all: on textured ground a
// tile may be within the limit of thousands. Never a full table of pairs: memory is
// linear in the tiles. Throws MergePlanError for a budget below 1 or a
// pixel limit beyond the tile, MergeCancelledError when `progress` says stop.
MergePlan PlanMerges(const TileCatalog& catalog, int32_t budget, int32_t maxPixels = 0,
                     const ProgressHook& progress = {});

// The plan that sends each tile t to survivorOf[t] (survivorOf[s] == s for a
// survivor): its steps in the order a user would apply them (damage, then
// pixels, then survivor, then merged tile) and its total. `damages`, when
// not empty, holds MergeDamage(t, survivorOf[t]) of each merged tile,
// already found by the caller.
MergePlan PlanFromSurvivors(const TileCatalog& catalog, int32_t budget, int32_t maxPixels,
                            const std::vector<int32_t>& survivorOf, const std::vector<int64_t>& damages = {});

}  // namespace quarvel
