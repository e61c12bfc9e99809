/*
 * Rebuilds a close-up from one store slot; its palette comes from the sheet, so the sheet must be
 * drawn first.
 */
#include "views/DrawTile.h"

#include <algorithm>
#include <cstring>

namespace quarvel {

void DrawTile(const EditingState& state, const TIndexedImage& sheet, TIndexedImage& closeUp, int32_t tile) {
    const int32_t size = state.TileSize > 0 ? state.TileSize : 0;
    closeUp.Resize(size, size);
    closeUp.CopyPaletteFrom(sheet);
    // A tile size of zero or less stops here, leaving an empty picture.
    if (closeUp.IsEmpty())
        return;
    const size_t bytes = size_t(size) * size_t(size);
    const uint8_t* slot = TileSlot(state, tile);
    if (slot != nullptr)
        std::memcpy(closeUp.Pixels(), slot, bytes);
    else
        std::fill_n(closeUp.Pixels(), bytes, uint8_t(0));
}

}  // namespace quarvel
