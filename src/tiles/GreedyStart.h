#pragma once

#include "tiles/SurvivorSearch.h"

#include <cstdint>
#include <vector>

namespace quarvel::planning {

// The plan's first survivors: every tile survives, then the survivor whose
// tiles move at the least added damage is removed, until `budget` survivors
// are left or no removal is within reach; kept tiles are never removed.
// `search` holds the survivors on return. Tiles that find no survivor among
// their neighbourhoods are priced at least `outside` per cell until searched.
// Returns survivorOf: each tile's survivor (itself for a survivor). Throws
// MergeCancelledError through `ticker`.
std::vector<int32_t> GreedyStart(const TileCatalog& catalog, SurvivorSearch& search, bool limited, int64_t outside,
                                 int32_t budget, ProgressTicker& ticker);

}  // namespace quarvel::planning
