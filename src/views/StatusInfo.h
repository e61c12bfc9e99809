#pragma once

#include "imaging/TIndexedImage.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

// The status texts and the size of the map view. The tile count takes two
// lines: the count alone, then what is noted beside it.
struct StatusInfo {
    std::string Info;       // "N tiles"
    std::string InfoNotes;  // "(N with flips) (budget M)", either part or none: "" for none
    std::string InfoTileA;  // "Id:A (C entries)"
    std::string InfoTileB;
    int32_t MapViewWidth = 0;
    int32_t MapViewHeight = 0;
};

// "Reduced 2,057 colours to 252" for a picture whose colours a reader
// reduced (`shownColors` palette entries in use after it); "" otherwise.
std::string ColorReductionNote(const ColorOrigin& origin, uint32_t shownColors);

// The second line under the tile count: "(N with flips)" when `withFlips`
// is given, then "(budget M)" when `budget` is; "" for neither.
std::string CountNotes(std::optional<int32_t> withFlips, std::optional<int32_t> budget);

// A selection at or above TileCount shows 0 entries; the map view is the
// picture `mapZoom` times. Counts the selections' uses in one pass over the
// grid.
StatusInfo UpdateInfo(const EditingState& state, const TIndexedImage& map, int32_t mapZoom);

// The same texts from `uses`, the number of cells of each tile of this very
// grid (as CountTileUses gives it): constant time. Falls back to counting
// when the table does not have TileCount entries.
StatusInfo UpdateInfo(const EditingState& state, const TIndexedImage& map, int32_t mapZoom,
                      const std::vector<int32_t>& uses);

}  // namespace quarvel
