#pragma once

#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/TileCatalog.h"

namespace quarvel {

// The planner and the candidate search number a catalog's tiles; with flips
// those are classes. These name them as the editor does, by the number in
// the state of each class's representative, and give each merge the
// orientation its damage was priced in. Without flips they change nothing.

// The plan with From and To in the state's numbers, each step's Flip and the
// pixels it changes in that orientation, sorted again as PlanFromSurvivors
// sorts (damage, pixels, survivor, merged tile) and counted down again; the
// plan says Flips. Linear in the steps.
MergePlan PlanInStateTiles(const TileCatalog& catalog, MergePlan plan);

// The same for one candidate (the search already gave its orientation).
MergeCandidate CandidateInStateTiles(const TileCatalog& catalog, MergeCandidate candidate);

// What a step of a plan in the state's numbers is in the catalog's: the
// classes of From and To, and the orientation of To's class representative
// that From's class representative becomes (AsIs without flips). Throws
// MergePlanError when a number names no tile of the catalog.
struct CatalogMerge {
    int32_t From = 0;
    int32_t To = 0;
    Orientation How = Orientation::AsIs;
};
CatalogMerge StepInCatalog(const TileCatalog& catalog, const MergeStep& step);

}  // namespace quarvel
