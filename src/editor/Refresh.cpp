/*
 * Redraws the map picture before cutting it, so that CutMap sees the store's current pixels, and
 * draws the views last, from the adopted cut.
 */
#include "editor/Refresh.h"

#include "tiles/CutMap.h"
#include "views/DrawMap.h"

#include <utility>

namespace quarvel {

RedrawResult RefreshAll(EditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                        const KeptTileMarks& kept) {
    DrawMap(state, pictures.ImageMap, false, settings.ModeA, settings.ModeB);
    AdoptCut(state, CutMap(pictures.ImageMap, state.TileSize));
    return RedrawViews(state, pictures, settings, Cut::New, kept);
}

}  // namespace quarvel
