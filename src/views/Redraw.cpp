#include "views/Redraw.h"

#include "views/DrawTile.h"

namespace quarvel {

namespace {

constexpr uint32_t EveryChange = ChangedSelection | ChangedModes | ChangedMapZoom | ChangedSheetRoom | ChangedColors;

}  // namespace

RedrawResult RedrawViews(const TEditingState& state, ViewPictures& pictures, const ViewSettings& settings, Cut cut) {
    if (cut == Cut::New) {
        pictures.Drawn.TileUses = CountTileUses(state);
        ++pictures.Drawn.Cuts;
    }
    pictures.Drawn.SheetDrawn = false;
    RedrawResult result = RedrawChanged(state, pictures, settings, EveryChange);
    result.Views = AllViews;
    return result;
}

RedrawResult RedrawChanged(const TEditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                            uint32_t changes) {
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
    if (!drawn.SheetDrawn || !samePicture || (changes & ChangedColors)) {
        DrawTileset(state, result.Sheet, pictures.ImageMap, pictures.ImageTileset);
        result.Views |= ViewSheet;
    } else {
        if (drawn.SheetTileA != state.TileA || drawn.SheetTileB != state.TileB) {
            const int32_t tiles[] = {drawn.SheetTileA, drawn.SheetTileB, state.TileA, state.TileB};
            RedrawTilesetCells(state, pictures.ImageTileset, tiles, 4);
            result.Views |= ViewSheet;
        }
    }
    drawn.SheetDrawn = true;
    drawn.Layout = result.Sheet;
    drawn.SheetTileA = state.TileA;
    drawn.SheetTileB = state.TileB;

    // A close-up is one tile: cheaper to draw than to decide.
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileA, state.TileA);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileB, state.TileB);
    if (changes & (ChangedSelection | ChangedColors))
        result.Views |= ViewCloseUps;

    const MapMarks marks = MapMarksFor(state, true, settings.ModeA, settings.ModeB);
    if (marks != drawn.Marks || (changes & (ChangedColors | ChangedMapZoom)))
        result.Views |= ViewMap;
    drawn.Marks = marks;

    result.Info = UpdateInfo(state, pictures.ImageMap, settings.MapZoom, drawn.TileUses);
    return result;
}

TIndexedImage ShownMap(const TEditingState& state, const ViewPictures& pictures) {
    return ComposeMap(state, pictures.ImageMap, pictures.Drawn.Marks);
}

}  // namespace quarvel
