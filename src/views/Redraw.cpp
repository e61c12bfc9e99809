#include "views/Redraw.h"

#include "views/DrawTile.h"

#include <utility>
#include <vector>

namespace quarvel {

namespace {

constexpr uint32_t EveryChange = ChangedSelection | ChangedModes | ChangedMapZoom | ChangedSheetRoom | ChangedColors;

}  // namespace

RedrawResult RedrawViews(const EditingState& state, ViewPictures& pictures, const ViewSettings& settings, Cut cut,
                         const KeptTileMarks& kept) {
    if (cut == Cut::New) {
        pictures.Drawn.TileUses = CountTileUses(state);
        ++pictures.Drawn.Cuts;
    }
    pictures.Drawn.SheetDrawn = false;
    RedrawResult result = RedrawChanged(state, pictures, settings, EveryChange, kept);
    result.Views = AllViews;
    return result;
}

RedrawResult RedrawChanged(const EditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                            uint32_t changes, const KeptTileMarks& kept) {
    ViewMemo& drawn = pictures.Drawn;
    ++drawn.Redraws;
    RedrawResult result;
    result.Views = ViewTexts;

    // New cursor colours go into the map's palette first: the sheet, drawn
    // whole below, copies it, and the close-ups copy the sheet's.
    if (changes & ChangedColors)
        ApplyCursorColors(pictures.ImageMap, settings.ColorA, settings.ColorB);

    // The sheet first: the close-ups copy its palette.
    result.Sheet = LayoutTileset(settings.Sheet, state.TileSize, settings.TilesetZoom, state.TileCount);
    // A new size of the scroll area alone moves no tile.
    const SheetLayout& last = drawn.Layout;
    const bool samePicture = result.Sheet.Columns == last.Columns && result.Sheet.Rows == last.Rows &&
                             result.Sheet.PictureWidth == last.PictureWidth &&
                             result.Sheet.PictureHeight == last.PictureHeight;
    if (result.Sheet != last)
        result.Views |= ViewSheet;
    // New colours may move the entry nearest to white, which fills the empty
    // cells: the sheet is then drawn whole, as a palette copy would keep the
    // old fill.
    const bool sameInks = kept.Dark == drawn.SheetKept.Dark && kept.Light == drawn.SheetKept.Light;
    if (!drawn.SheetDrawn || !samePicture || !sameInks || (changes & ChangedColors)) {
        DrawTileset(state, result.Sheet, pictures.ImageMap, pictures.ImageTileset, kept);
        result.Views |= ViewSheet;
    } else {
        std::vector<int32_t> tiles;
        if (drawn.SheetTileA != state.TileA || drawn.SheetTileB != state.TileB)
            tiles = {drawn.SheetTileA, drawn.SheetTileB, state.TileA, state.TileB};
        if (kept.Tiles != drawn.SheetKept.Tiles)
            for (int32_t tile = 0; tile < state.TileCount; ++tile)
                if (kept.Has(tile) != drawn.SheetKept.Has(tile))
                    tiles.push_back(tile);
        if (!tiles.empty()) {
            RedrawTilesetCells(state, pictures.ImageTileset, tiles.data(), tiles.size(), kept);
            result.Views |= ViewSheet;
        }
    }
    drawn.SheetDrawn = true;
    drawn.Layout = result.Sheet;
    drawn.SheetTileA = state.TileA;
    drawn.SheetTileB = state.TileB;
    drawn.SheetKept = kept;

    // A close-up is one tile: cheaper to draw than to decide.
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileA, state.TileA);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileB, state.TileB);
    if (changes & (ChangedSelection | ChangedColors))
        result.Views |= ViewCloseUps;

    MapMarks marks = MapMarksFor(state, true, settings.ModeA, settings.ModeB);
    marks.Kept = kept;
    if (marks != drawn.Marks || (changes & (ChangedColors | ChangedMapZoom)))
        result.Views |= ViewMap;
    drawn.Marks = std::move(marks);

    result.Info = UpdateInfo(state, pictures.ImageMap, settings.MapZoom, drawn.TileUses);
    return result;
}

TIndexedImage ShownMap(const EditingState& state, const ViewPictures& pictures) {
    return ComposeMap(state, pictures.ImageMap, pictures.Drawn.Marks);
}

}  // namespace quarvel
