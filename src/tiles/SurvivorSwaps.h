#pragma once

#include "tiles/SurvivorSearch.h"

#include <cstdint>
#include <vector>

namespace quarvel::planning {

// Improves the survivors held in `search` by swapping a survivor for another
// tile while the total damage falls: at most `maxPasses` passes over the
// tiles, then `rounds` forced moves each kept only if the total fell. Returns
// each tile's nearest survivor (itself for a survivor), searched exactly;
// `search` holds the final survivors. Throws MergeCancelledError through
// `ticker`. `survivorOf` (the start's answer) gives each tile's first guess.
std::vector<int32_t> RefineBySwaps(const TileCatalog& catalog, SurvivorSearch& search,
                                   const NeighbourLists& neighbourhoods, const std::vector<int32_t>& survivorOf,
                                   int32_t maxPasses, int32_t rounds, ProgressTicker& ticker);

// Budgets up to this many survivors get RefineFewSurvivors as well.
constexpr int32_t FewSurvivors = 16;

// Swaps for plans of a few survivors, priced against every tile: for each
// tried tile, the exact change of the total if it replaced the best survivor
// to lose, from every tile's two nearest survivors (found among all of them,
// a few comparisons each). Tries every tile on maps where that is about two
// million comparisons, otherwise an even spread of them, most used first;
// takes each swap that lowers the total, until a pass takes none. Returns
// each tile's nearest survivor; `search` holds the survivors on entry and on
// return. Throws MergeCancelledError through `ticker`.
std::vector<int32_t> RefineFewSurvivors(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                                        ProgressTicker& ticker);

}  // namespace quarvel::planning
