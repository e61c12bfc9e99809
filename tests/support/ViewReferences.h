#pragma once

// Selecting by number straight on an editing state, without a document: the
// tests and the benchmark drive the views with it.

#include "tiles/EditingState.h"
#include "views/Redraw.h"

#include <cstdint>

namespace quarvel::test {

enum class Selection { A, B };

// Ignores a tile at or above TileCount (returns false, nothing redrawn);
// otherwise sets the selection and redraws what it changes (RedrawChanged).
inline bool SelectTile(EditingState& state, ViewPictures& pictures, const ViewSettings& settings, Selection which,
                       int32_t tile, RedrawResult& result) {
    if (tile < 0 || tile >= state.TileCount)
        return false;
    (which == Selection::A ? state.TileA : state.TileB) = tile;
    result = RedrawChanged(state, pictures, settings, ChangedSelection);
    return true;
}

}  // namespace quarvel::test
