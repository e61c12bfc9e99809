#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/TEditingState.h"

namespace quarvel {

// ">" puts tile A in every cell of tile B; "<" puts tile B in every cell of tile A.
enum class ReplaceDirection { BWithA, AWithB };

// The model part of the replacement: rewrite the grid, write it back into the
// plain map picture, slice, sort, and select the survivor on both sides. A
// survivor number outside the used tiles leaves the grid alone, and with it
// the selections. The caller
// runs the full refresh afterwards.
void ReplaceTile(TEditingState& state, TIndexedImage& map, ReplaceDirection direction);

}  // namespace quarvel
