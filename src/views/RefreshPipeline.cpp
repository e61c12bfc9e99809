#include "views/RefreshPipeline.h"

#include "imaging/PictureFile.h"
#include "imaging/QuarvelError.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "views/DrawTile.h"

#include <string>
#include <utility>

namespace quarvel {

namespace {

// Right after a cut the map picture holds exactly the plain cells, so only the
// overlays remain to be drawn.
TRedrawResult SortAndRedraw(TEditingState& state, TPictures& pictures, const TViewSettings& settings) {
    SortTilesByUse(state);
    return RedrawViews(state, pictures, settings, MapPicture::JustSliced);
}

}  // namespace

// Sheet, close-ups (A first: both copy the sheet's fresh palette), the map
// with its overlays, and the texts: everything a redraw shows.
TRedrawResult RedrawViews(const TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                          MapPicture map) {
    TRedrawResult result;
    result.Sheet = LayoutTileset(settings.Sheet, state.TileSize, state.TilesetZoom, state.TileCount);
    DrawTileset(state, result.Sheet, pictures.ImageMap, pictures.ImageTileset);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileA, state.TileA);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileB, state.TileB);
    if (map == MapPicture::JustSliced)
        DrawMapOverlays(state, pictures.ImageMap, settings.ModeA, settings.ModeB);
    else
        DrawMap(state, pictures.ImageMap, true, settings.ModeA, settings.ModeB);
    result.Info = UpdateInfo(state, pictures.ImageMap);
    return result;
}

namespace {

// Cuts `map` at `tileSize` into a state of its own, so that a map over the
// tile limit throws before the caller's state is touched.
TEditingState SliceApart(const TIndexedImage& map, int32_t tileSize) {
    TEditingState cut;
    cut.TileSize = tileSize;
    SliceMap(cut, map);
    return cut;
}

void AdoptCut(TEditingState& state, TEditingState&& cut) {
    state.TileSize = cut.TileSize;
    state.TileMap = std::move(cut.TileMap);
    state.MapTilesX = cut.MapTilesX;
    state.MapTilesY = cut.MapTilesY;
    state.Tiles = std::move(cut.Tiles);
    state.TileCount = cut.TileCount;
    state.TileCapacity = cut.TileCapacity;
}

}  // namespace

TRedrawResult RefreshAll(TEditingState& state, TPictures& pictures, const TViewSettings& settings) {
    DrawMap(state, pictures.ImageMap, false, settings.ModeA, settings.ModeB);
    SliceMap(state, pictures.ImageMap);
    return SortAndRedraw(state, pictures, settings);
}

bool SelectTile(TEditingState& state, TPictures& pictures, const TViewSettings& settings, Selection which,
                int32_t tile, TRedrawResult& result) {
    if (tile < 0 || tile >= state.TileCount)
        return false;
    (which == Selection::A ? state.TileA : state.TileB) = tile;
    result = RedrawViews(state, pictures, settings, MapPicture::HoldsOverlays);
    return true;
}

TRedrawResult LoadMap(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                      const std::string& path, TColor colourA, TColor colourB) {
    return LoadMapPicture(state, pictures, settings, ReadPictureFile(path), colourA, colourB);
}

TRedrawResult LoadMapPicture(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                             TIndexedImage map, TColor colourA, TColor colourB) {
    ApplyCursorColors(map, colourA, colourB);
    TEditingState cut = SliceApart(map, state.TileSize);

    // From here on nothing can fail before the new map is in place. With the
    // old grid gone, the plain redraw that a refresh begins with would write
    // nothing into the new picture, and slicing it again would give this very
    // cut, so the refresh goes on from the ordering.
    pictures.ImageMap = std::move(map);
    AdoptCut(state, std::move(cut));
    state.TileA = 0;
    state.TileB = 0;
    return SortAndRedraw(state, pictures, settings);
}

TRedrawResult ChangeTileSize(TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                             int32_t tileSize) {
    if (tileSize != 8 && tileSize != 16)
        throw QuarvelError("Tiles are 8 or 16 pixels wide, not " + std::to_string(tileSize) + ".");
    DrawMap(state, pictures.ImageMap, false, settings.ModeA, settings.ModeB);
    TEditingState cut;
    try {
        cut = SliceApart(pictures.ImageMap, tileSize);
    } catch (...) {
        // Refused (over the tile limit) or out of memory: the old cut stays,
        // and so must its overlays.
        DrawMap(state, pictures.ImageMap, true, settings.ModeA, settings.ModeB);
        throw;
    }
    AdoptCut(state, std::move(cut));
    state.TileA = 0;
    state.TileB = 0;
    return SortAndRedraw(state, pictures, settings);
}

}  // namespace quarvel
