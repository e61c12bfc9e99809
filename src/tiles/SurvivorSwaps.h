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
std::vector<int32_t> RefineBySwaps(const TileCatalog& catalog, const Pivots& pivots, SurvivorSearch& search,
                                   const Neighbourhoods& neighbourhoods, const std::vector<int32_t>& survivorOf,
                                   int32_t maxPasses, int32_t rounds, ProgressTicker& ticker);

}  // namespace quarvel::planning
