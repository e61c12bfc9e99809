#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>

namespace quarvel {

// Makes `closeUp` TileSize x TileSize with the sheet's palette and copies the
// store slot of `tile` into it. A slot outside the store shows index 0.
void DrawTile(const EditingState& state, const TIndexedImage& sheet, TIndexedImage& closeUp, int32_t tile);

}  // namespace quarvel
