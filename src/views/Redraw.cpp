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

namespace {

// The cells of the tiles whose marks differ from the sheet's last drawing:
// the old and new selections and the tiles that gained or lost their keep.
std::vector<int32_t> SheetCellsToRedraw(const EditingState& state, const ViewMemo& drawn, const KeptTileMarks& kept) {
    std::vector<int32_t> tiles;
    if (drawn.SheetTileA != state.TileA || drawn.SheetTileB != state.TileB)
        tiles = {drawn.SheetTileA, drawn.SheetTileB, state.TileA, state.TileB};
    if (kept.Tiles != drawn.SheetKept.Tiles)
        for (int32_t tile = 0; tile < state.TileCount; ++tile)
            if (kept.Has(tile) != drawn.SheetKept.Has(tile))
                tiles.push_back(tile);
    return tiles;
}

// Brings the sheet picture to `layout` with the current marks, drawing it
// whole or only the cells that changed; whether the sheet view changed.
bool RedrawSheet(const EditingState& state, ViewPictures& pictures, const SheetLayout& layout, uint32_t changes,
                 const KeptTileMarks& kept) {
    ViewMemo& drawn = pictures.Drawn;
    bool changed = layout != drawn.Layout;
    // A new size of the scroll area alone moves no tile.
    const bool samePicture = layout.Columns == drawn.Layout.Columns && layout.Rows == drawn.Layout.Rows &&
                             layout.PictureWidth == drawn.Layout.PictureWidth &&
                             layout.PictureHeight == drawn.Layout.PictureHeight;
    // New colours may move the entry nearest to white, which fills the empty
    // cells: the sheet is then drawn whole, as a palette copy would keep the
    // old fill.
    const bool sameInks = kept.Dark == drawn.SheetKept.Dark && kept.Light == drawn.SheetKept.Light;
    if (!drawn.SheetDrawn || !samePicture || !sameInks || (changes & ChangedColors)) {
        DrawTileset(state, layout, pictures.ImageMap, pictures.ImageTileset, kept);
        changed = true;
    } else {
        const std::vector<int32_t> tiles = SheetCellsToRedraw(state, drawn, kept);
        if (!tiles.empty()) {
            RedrawTilesetCells(state, pictures.ImageTileset, tiles.data(), tiles.size(), kept);
            changed = true;
        }
    }
    drawn.SheetDrawn = true;
    drawn.Layout = layout;
    drawn.SheetTileA = state.TileA;
    drawn.SheetTileB = state.TileB;
    drawn.SheetKept = kept;
    return changed;
}

// Gives the map view its marks for the current selections, modes and kept
// tiles; whether the view shows anything new. The picture stays plain: the
// view composes the marks over what it shows.
bool RemarkMap(const EditingState& state, ViewMemo& drawn, const ViewSettings& settings, uint32_t changes,
               const KeptTileMarks& kept) {
    MapMarks marks = MapMarksFor(state, true, settings.ModeA, settings.ModeB);
    marks.Kept = kept;
    const bool changed = marks != drawn.Marks || (changes & (ChangedColors | ChangedMapZoom));
    drawn.Marks = std::move(marks);
    return changed;
}

}  // namespace

RedrawResult RedrawChanged(const EditingState& state, ViewPictures& pictures, const ViewSettings& settings,
                            uint32_t changes, const KeptTileMarks& kept) {
    ++pictures.Drawn.Redraws;
    RedrawResult result;
    result.Views = ViewTexts;

    // New cursor colours go into the map's palette first: the sheet, drawn
    // whole then, copies it.
    if (changes & ChangedColors)
        ApplyCursorColors(pictures.ImageMap, settings.ColorA, settings.ColorB);

    // The sheet before the close-ups, which copy its palette.
    result.Sheet = LayoutTileset(settings.Sheet, state.TileSize, settings.TilesetZoom, state.TileCount);
    if (RedrawSheet(state, pictures, result.Sheet, changes, kept))
        result.Views |= ViewSheet;

    // A close-up is one tile: cheaper to draw than to decide.
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileA, state.TileA);
    DrawTile(state, pictures.ImageTileset, pictures.ImageTileB, state.TileB);
    if (changes & (ChangedSelection | ChangedColors))
        result.Views |= ViewCloseUps;

    if (RemarkMap(state, pictures.Drawn, settings, changes, kept))
        result.Views |= ViewMap;

    result.Info = UpdateInfo(state, pictures.ImageMap, settings.MapZoom, pictures.Drawn.TileUses);
    return result;
}

TIndexedImage ShownMap(const EditingState& state, const ViewPictures& pictures) {
    return ComposeMap(state, pictures.ImageMap, pictures.Drawn.Marks);
}

}  // namespace quarvel
