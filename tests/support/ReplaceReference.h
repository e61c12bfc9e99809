#pragma once

// The replacement written out step by step on an editing state and a plain
// map picture, without a document: the reference that merges and plans are
// checked against in the tests and measured against in the benchmark. The
// editor replaces through Document::Replace.

#include "editor/Document.h"
#include "imaging/TIndexedImage.h"
#include "tiles/CutMap.h"
#include "tiles/EditingState.h"
#include "views/DrawMap.h"

#include <vector>

namespace quarvel::reference {

// Rewrites the grid (every cell of the replaced tile gets the survivor),
// writes it back into the plain map picture, cuts as the editor does and
// selects the survivor on both sides. A replaced or surviving number outside
// the used tiles, or both the same, leaves the grid alone, and with it the
// selections.
inline void ReplaceTile(EditingState& state, TIndexedImage& map, ReplaceDirection direction) {
    const bool bWithA = direction == ReplaceDirection::BWithA;
    const int32_t from = bWithA ? state.TileB : state.TileA;
    const int32_t to = bWithA ? state.TileA : state.TileB;
    const auto used = [&state](int32_t tile) { return tile >= 0 && tile < state.TileCount; };

    const bool rewritten = used(from) && used(to) && from != to;
    if (rewritten)
        for (uint16_t& entry : state.TileMap)
            if (entry == uint16_t(from))
                entry = uint16_t(to);
    const std::vector<uint8_t> survivor = CopyOfTileSlot(state, to);
    DrawMap(state, map, false, DisplayMode::None, DisplayMode::None);
    AdoptCut(state, CutMap(map, state.TileSize));

    // A grid left alone keeps its selections: looking the survivor up by its
    // bytes could land on an unrelated tile that happens to match a stale slot.
    const int32_t found = rewritten ? FindTileByPixels(state, survivor) : -1;
    if (found >= 0) {
        state.TileA = found;
        state.TileB = found;
    }
}

}  // namespace quarvel::reference
