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
// without changing anything: the editor (Document::ApplyPlan) rewrites them
// as one undoable step. Linear in cells.
std::vector<CellChange> PlanCellChanges(const TEditingState& state, const MergePlan& plan);

}  // namespace quarvel
