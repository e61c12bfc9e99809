#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/MergePlan.h"
#include "tiles/TEditingState.h"

#include <cstdint>
#include <vector>

namespace quarvel {

// One cell whose tile a plan changes, in the numbering before the change.
struct CellChange {
    int32_t Cell = 0;  // row-major index into the grid
    uint16_t Before = 0;
    uint16_t After = 0;
};

// Checks that every step of `plan` names tiles of `state` (cut and ordered
// as loaded) by number and first cell, that the tile size matches, and that
// no survivor is itself merged; throws MergePlanError naming the first step
// that does not fit. Then lists the cells the plan rewrites, in grid order,
// without changing anything: the editor keeps these cells' old pixels to
// undo the merge. Linear in cells.
std::vector<CellChange> PlanCellChanges(const TEditingState& state, const MergePlan& plan);

// Puts the After tile into each listed cell, in the grid and in the plain
// map picture (no overlays may be drawn in it), then cuts and orders once,
// and selects the last step's survivor on both sides, as replacing tile by
// tile through the replacement path would. Every step's cells end up showing
// their survivor's pixels, so the result equals that sequence of replacements.
void ApplyCellChanges(TEditingState& state, TIndexedImage& map, const std::vector<CellChange>& changes,
                      int32_t lastSurvivor);

// Both of the above: checks, then applies. Throws before changing anything.
void ApplyMergePlan(TEditingState& state, TIndexedImage& map, const MergePlan& plan);

}  // namespace quarvel
