#include "tiles/FlipPlans.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace quarvel {

MergePlan PlanInStateTiles(const TileCatalog& catalog, MergePlan plan) {
    if (!catalog.Flips)
        return plan;
    for (MergeStep& step : plan.Steps) {
        step.Flip = BestFlip(catalog, step.From, step.To).How;
        step.Pixels = DifferingPixelsAs(catalog, step.From, step.To, step.Flip);
        step.From = catalog.StateTile(step.From);
        step.To = catalog.StateTile(step.To);
    }
    // Representatives are numbered in the order of their classes, so the
    // order changes only where the pixels in the orientation differ.
    std::stable_sort(plan.Steps.begin(), plan.Steps.end(), [](const MergeStep& x, const MergeStep& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    });
    int32_t tiles = plan.TileCount;
    for (MergeStep& step : plan.Steps)
        step.TilesAfter = --tiles;
    plan.Flips = true;
    return plan;
}

MergeCandidate CandidateInStateTiles(const TileCatalog& catalog, MergeCandidate candidate) {
    candidate.From = catalog.StateTile(candidate.From);
    candidate.To = catalog.StateTile(candidate.To);
    return candidate;
}

CatalogMerge StepInCatalog(const TileCatalog& catalog, const MergeStep& step) {
    const int32_t tiles = catalog.Flips ? int32_t(catalog.ClassOf.size()) : catalog.TileCount;
    for (int32_t tile : {step.From, step.To})
        if (tile < 0 || tile >= tiles)
            throw MergePlanError("The plan names tile " + std::to_string(tile) + ", but the map has only " +
                                 std::to_string(tiles) + " tiles.");
    if (!catalog.Flips)
        return {step.From, step.To, Orientation::AsIs};
    // From = f(R_from) and To = t(R_to) with the representatives R; From
    // becomes Flip(To), so R_from becomes f . Flip . t (R_to).
    const Orientation how =
        Compose(Compose(catalog.FromRepresentative[size_t(step.From)], step.Flip),
                catalog.FromRepresentative[size_t(step.To)]);
    return {catalog.ClassOf[size_t(step.From)], catalog.ClassOf[size_t(step.To)], how};
}

}  // namespace quarvel
