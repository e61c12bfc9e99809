#pragma once

#include "tiles/EditingState.h"

#include <string>

namespace quarvel::cli {

// The tile number of every cell: one map row per line, numbers separated by
// commas, every line ended by "\n". A map without cells gives no lines.
std::string TileGridCsv(const EditingState& state);

}  // namespace quarvel::cli
