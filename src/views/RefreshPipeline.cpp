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

TRedrawResult SortAndRedraw(TEditingState& state, TPictures& pictures, const TViewSettings& settings) {
    SortTilesByUse(state);
    return RedrawViews(state, pictures, settings, Cut::New);
}

constexpr uint32_t EveryChange = ChangedSelection | ChangedModes | ChangedMapZoom | ChangedSheetRoom | ChangedColors;

}  // namespace

TRedrawResult RedrawViews(const TEditingState& state, TPictures& pictures, const TViewSettings& settings, Cut cut) {
    if (cut == Cut::New) {
        pictures.Drawn.TileUses = CountTileUses(state);
        ++pictures.Drawn.Cuts;
    }
    pictures.Drawn.SheetDrawn = false;
    TRedrawResult result = RedrawChanged(state, pictures, settings, EveryChange);
    result.Views = AllViews;
    return result;
}

TRedrawResult RedrawChanged(const TEditingState& state, TPictures& pictures, const TViewSettings& settings,
                            uint32_t changes) {
    TViewMemo& drawn = pictures.Drawn;
    ++drawn.Redraws;
    TRedrawResult result;
    result.Views = ViewTexts;

    // The sheet first: the close-ups copy its palette.
    result.Sheet = LayoutTileset(settings.Sheet, state.TileSize, state.TilesetZoom, state.TileCount);
    // A new size of the scroll area alone moves no tile.
    const TSheetLayout& last = drawn.SheetLayout;
    const bool samePicture = result.Sheet.Columns == last.Columns && result.Sheet.Rows == last.Rows &&
                             result.Sheet.PictureWidth == last.PictureWidth &&
                             result.Sheet.PictureHeight == last.PictureHeight;
    if (result.Sheet != last)
        result.Views |= ViewSheet;
    if (!drawn.SheetDrawn || !samePicture) {
        DrawTileset(state, result.Sheet, pictures.ImageMap, pictures.ImageTileset);
        result.Views |= ViewSheet;
    } else {
        if (changes & ChangedColors) {
            pictures.ImageTileset.CopyPaletteFrom(pictures.ImageMap);
            result.Views |= ViewSheet;
        }
        if (drawn.SheetTileA != state.TileA || drawn.SheetTileB != state.TileB) {
            const int32_t tiles[] = {drawn.SheetTileA, drawn.SheetTileB, state.TileA, state.TileB};
            RedrawTilesetCells(state, pictures.ImageTileset, tiles, 4);
            result.Views |= ViewSheet;
        }
    }
    drawn.SheetDrawn = true;
    drawn.SheetLayout = result.Sheet;
    drawn.SheetTileA = state.TileA;
    drawn.SheetTileB = state.TileB;

    // A close-up is one tile: cheaper to draw than to decide.
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileA, state.TileA);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileB, state.TileB);
    if (changes & (ChangedSelection | ChangedColors))
        result.Views |= ViewCloseUps;

    const TMapMarks marks = MapMarksFor(state, true, settings.ModeA, settings.ModeB);
    if (marks != drawn.MapMarks || (changes & (ChangedColors | ChangedMapZoom)))
        result.Views |= ViewMap;
    drawn.MapMarks = marks;

    result.Info = UpdateInfo(state, pictures.ImageMap, drawn.TileUses);
    return result;
}

TIndexedImage ShownMap(const TEditingState& state, const TPictures& pictures) {
    return ComposeMap(state, pictures.ImageMap, pictures.Drawn.MapMarks);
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
    result = RedrawChanged(state, pictures, settings, ChangedSelection);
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
    // Refused (over the tile limit) or out of memory: the old cut stays, and
    // the plain picture still matches it.
    TEditingState cut = SliceApart(pictures.ImageMap, tileSize);
    AdoptCut(state, std::move(cut));
    state.TileA = 0;
    state.TileB = 0;
    return SortAndRedraw(state, pictures, settings);
}

}  // namespace quarvel
