#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/MergePlan.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <vector>

namespace quarvel {

// One cell whose tile a plan changes, in the numbering before the change:
// the cell then shows tile After drawn in Flip (always AsIs without flips).
struct CellChange {
    int32_t Cell = 0;  // row-major index into the grid
    uint16_t Before = 0;
    uint16_t After = 0;
    Orientation Flip = Orientation::AsIs;
};

// Checks that every step of `plan` names tiles of `state` (cut and ordered
// as loaded) by number and first cell, that the tile size matches, and that
// no survivor is itself merged; throws MergePlanError naming the first step
// that does not fit. Then lists the cells the plan rewrites, in grid order,
// without changing anything: the editor (Document::ApplyPlan) rewrites them
// as one undoable step. Linear in cells.
// A plan with flips merges classes of tiles equal up to a flip: every cell
// whose tile is in From's class takes To drawn as the step says, composed
// with how that tile mirrors From, so a cell that drew From mirrored draws
// the survivor mirrored the same way. The checks then hold for classes (no
// class merged twice, none into itself, no survivor's class merged away).
std::vector<CellChange> PlanCellChanges(const EditingState& state, const MergePlan& plan);

}  // namespace quarvel
