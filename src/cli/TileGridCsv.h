#pragma once

#include "tiles/TEditingState.h"

#include <string>

namespace quarvel::cli {

// The tile number of every cell: one map row per line, numbers separated by
// commas, every line ended by "\n". A map without cells gives no lines.
std::string TileGridCsv(const TEditingState& state);

}  // namespace quarvel::cli
