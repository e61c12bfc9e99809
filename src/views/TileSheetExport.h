#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>

namespace quarvel {

// The tileset sheet with `columns` tiles per row, drawn exactly as the editor
// draws it but with nothing selected: tiles in number order, the rest of the
// last row white, the palette copied from `map`.
TIndexedImage MakeTileSheet(const EditingState& state, const TIndexedImage& map, int32_t columns);

}  // namespace quarvel
