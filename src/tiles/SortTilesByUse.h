#pragma once

#include "tiles/EditingState.h"

namespace quarvel {

// Renumbers the tiles by descending use, ties kept in the order of their old
// numbers; rewrites the grid and moves the used slots of the store. Linear in
// cells plus TileCount log TileCount.
void SortTilesByUse(EditingState& state);

}  // namespace quarvel
