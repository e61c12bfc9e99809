#pragma once

#include "imaging/QuarvelError.h"
#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <array>
#include <cstdint>

namespace quarvel {

// The tile sizes the editor cuts maps into, smallest first.
constexpr std::array<int32_t, 2> TileSizes = {8, 16};

// Whether `tileSize` is one of TileSizes: the one rule every reader of a size
// (the window, the command-line options, the exports) applies.
constexpr bool IsTileSize(int32_t tileSize) { return tileSize == TileSizes[0] || tileSize == TileSizes[1]; }

// Throws QuarvelError ("Tiles are 8 or 16 pixels wide, not N.") unless
// IsTileSize(tileSize).
void CheckTileSize(int32_t tileSize);

// The map cut as the editor does: sliced at `tileSize` (SliceMap) and numbered
// by use (SortTilesByUse), in a state of its own whose other fields keep
// their defaults, so that a refusal touches nothing of the caller's. Every
// place that shows or writes tile numbers (the document, the command-line
// tool, the exports) cuts through here, so they all agree on the numbers.
// Linear in the picture plus TileCount log TileCount. Throws QuarvelError for
// a size that is not a tile size, TileLimitError over the tile limit.
EditingState CutMap(const TIndexedImage& map, int32_t tileSize);

// Puts the cut's tile size, grid and store in place of those of `state`; the
// selections, the pen and the zooms stay. Cannot fail.
void AdoptCut(EditingState& state, EditingState&& cut) noexcept;

}  // namespace quarvel
