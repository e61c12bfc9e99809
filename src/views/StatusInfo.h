#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TEditingState.h"

#include <cstdint>
#include <string>

namespace quarvel {

// The three status texts and the size of the map view.
struct TStatusInfo {
    std::string Info;       // "N tiles"
    std::string InfoTileA;  // "Id:A (C entries)"
    std::string InfoTileB;
    int32_t MapViewWidth = 0;
    int32_t MapViewHeight = 0;
};

// A selection at or above TileCount shows 0 entries.
TStatusInfo UpdateInfo(const TEditingState& state, const TIndexedImage& map);

}  // namespace quarvel
