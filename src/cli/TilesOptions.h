#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::cli {

struct TTilesOptions {
    std::string MapPath;
    int32_t TileSize = 16;
    int32_t Columns = 16;
    std::string SheetPath;  // empty: no sheet
    std::string GridPath;   // empty: no grid
};

// The arguments after "tiles": one map file and the options in any order.
// Throws UsageError for an unknown option, a missing or bad value, or a
// number of files other than one.
TTilesOptions ParseTilesOptions(const std::vector<std::string>& args);

}  // namespace quarvel::cli
