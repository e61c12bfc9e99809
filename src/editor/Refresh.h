#pragma once

#include "tiles/EditingState.h"
#include "views/Redraw.h"

namespace quarvel {

// Writes the store back into the plain map picture (what a pen stroke painted
// into a slot reaches every cell of its tile), cuts the picture again as the
// editor does (CutMap) and draws every view (RedrawViews): the one path that
// commits a new cut of the picture in place. Throws TileLimitError, with the
// grid and store as they were, when the painted map has too many tiles.
// `kept` marks kept tiles; the same picture cuts to the same numbers, so
// marks counted for the cut in force hold for the new one.
RedrawResult RefreshAll(EditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                        const KeptTileMarks& kept = {});

}  // namespace quarvel
