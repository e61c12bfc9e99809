/*
 * Checks what a refresh makes of the tile store, the map picture and the views, and that a
 * document reaches the same result when it loads a map or changes the tile size. A refresh writes
 * the stored tiles into the map, cuts it again, numbers the tiles by use and draws the sheet and
 * close-ups; cursors go into the shown map, not into the picture that is cut. Document tests
 * compare with a refreshed LoadedEditor, or with copies taken before a call that must change
 * nothing. The counters in Pictures.Drawn show how often a call cut and redrew.
 */
#include "editor/Document.h"
#include "editor/Refresh.h"

#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "tiles/SliceMap.h"
#include "views/DrawTile.h"

#include "support/ViewReferences.h"
#include "views/ViewTestMaps.h"

#include "support/OpenMap.h"
#include "support/TempFolder.h"
#include "support/ViewSettingChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quarvel {
namespace {

using test::Selection;
using test::SelectTile;
using test::AllPixels;

// Lies outside the range of PatternPixel, 1 to 240, so a strip pixel can't be mistaken for part of
// a cell.
constexpr uint8_t StripPixel = 250;

// Gives 1 to 240, never 0, so a cleared close-up can't pass for a tile. Pattern 1 at x 5, y 3 is
// 53 + 39 + 5 = 97, plus 1 makes 98. The top left pixels of patterns 0 to 3 are 1, 54, 107 and
// 160, which keeps the four tiles distinct.
uint8_t PatternPixel(int32_t pattern, int32_t x, int32_t y) { return uint8_t((pattern * 53 + y * 13 + x) % 240 + 1); }

// A map of `tileSize` cells whose contents are numbered patterns, with a strip
// of 4 columns on the right and 6 rows at the bottom that belong to no cell.
TIndexedImage PatternMap(int32_t tileSize, int32_t columns, const std::vector<int32_t>& patterns) {
    // The length of the list should be a multiple of `columns`; the division drops an unfinished
    // last row.
    const int32_t rows = int32_t(patterns.size()) / columns;
    // Fifteen patterns in 5 columns give 84 x 54 pixels at tile size 16 and 44 x 30 at 8. Both
    // strips are narrower than 8 pixels, so neither size gets an extra cell out of them.
    TIndexedImage map = test::FilledImage(columns * tileSize + 4, rows * tileSize + 6, StripPixel);
    map.WritePalette(test::RampWithWhiteAt9());
    for (int32_t y = 0; y < rows * tileSize; ++y)
        for (int32_t x = 0; x < columns * tileSize; ++x)
            map.PixelRow(y)[x] = PatternPixel(patterns[(y / tileSize) * columns + x / tileSize], x % tileSize,
                                              y % tileSize);
    return map;
}

// Pattern 0 in seven cells, 1 in four, 2 in three, 3 in one: numbered by use
// they keep their numbers.
const std::vector<int32_t> FifteenCells = {1, 0, 0, 2, 0, 1, 0, 3, 0, 1, 2, 0, 0, 1, 2};

// LoadedEditor and DocumentShowing both start from these settings; with different ones their
// sheets could not be compared.
ViewSettings StartSettings() {
    ViewSettings settings;
    settings.Sheet = SheetGeometry{1298, 341, 552, 6, 17};
    return settings;
}

EditingState StartState() {
    EditingState state;
    SetStartDefaults(state);
    return state;
}

void ExpectSamePicture(const TIndexedImage& a, const TIndexedImage& b, const char* name) {
    EXPECT_EQ(a.Width(), b.Width()) << name;
    EXPECT_EQ(a.Height(), b.Height()) << name;
    // Compared inside EXPECT_TRUE so that a failure prints the picture's name and not two long
    // lists of pixels.
    EXPECT_TRUE(AllPixels(a) == AllPixels(b)) << name << " pixels differ";
    EXPECT_EQ(a.ReadPalette(), b.ReadPalette()) << name;
}

// Compares the stored map and the shown map separately: the first must match without cursors, the
// second with them. The store is compared at full length, unused slots included. Pen, view
// settings, undo history and the Drawn counters are not looked at.
void ExpectSameEditor(const EditingState& s, const ViewPictures& p, const EditingState& t, const ViewPictures& q) {
    EXPECT_EQ(s.TileSize, t.TileSize);
    EXPECT_TRUE(s.TileMap == t.TileMap) << "grids differ";
    EXPECT_EQ(s.MapTilesX, t.MapTilesX);
    EXPECT_EQ(s.MapTilesY, t.MapTilesY);
    EXPECT_TRUE(s.Tiles == t.Tiles) << "stores differ";
    EXPECT_EQ(s.TileCount, t.TileCount);
    EXPECT_EQ(s.TileCapacity, t.TileCapacity);
    EXPECT_EQ(s.TileA, t.TileA);
    EXPECT_EQ(s.TileB, t.TileB);
    ExpectSamePicture(p.ImageMap, q.ImageMap, "map");
    ExpectSamePicture(ShownMap(s, p), ShownMap(t, q), "shown map");
    ExpectSamePicture(p.ImageTileset, q.ImageTileset, "sheet");
    ExpectSamePicture(p.ImageTileA, q.ImageTileA, "close-up A");
    ExpectSamePicture(p.ImageTileB, q.ImageTileB, "close-up B");
}

// An editor with the fifteen-cell map sliced and shown.
struct LoadedEditor {
    EditingState State = StartState();
    ViewPictures Pictures;
    ViewSettings Settings = StartSettings();
    RedrawResult Result;

    explicit LoadedEditor(int32_t tileSize = 16, int32_t tileA = 0, int32_t tileB = 0) {
        // Map, tile size and selections have to be in place before RefreshAll, which cuts at
        // State.TileSize and draws the views for the selected tiles.
        Pictures.ImageMap = PatternMap(tileSize, 5, FifteenCells);
        ApplyCursorColors(Pictures.ImageMap, clLime, clYellow);
        State.TileSize = tileSize;
        State.TileA = tileA;
        State.TileB = tileB;
        Result = RefreshAll(State, Pictures, Settings);
    }
};

using test::TempFolder;

TEST(RefreshAll, CutsSortsAndDrawsEveryView) {
    LoadedEditor editor(16, 1, 2);
    const EditingState& state = editor.State;

    EXPECT_EQ(state.TileCount, 4);
    EXPECT_EQ(state.TileCapacity, 1024);
    EXPECT_EQ(state.MapTilesX, 5);
    EXPECT_EQ(state.MapTilesY, 3);
    // The patterns occur 7, 4, 3 and 1 times, so numbering by falling use gives each its own
    // number and the grid equals the input list.
    EXPECT_EQ(state.TileMap, (std::vector<uint16_t>(FifteenCells.begin(), FifteenCells.end())));
    EXPECT_EQ(state.TileA, 1);
    EXPECT_EQ(state.TileB, 2);

    const SheetLayout expectedLayout = LayoutTileset(editor.Settings.Sheet, 16, 2, 4);
    EXPECT_EQ(editor.Result.Sheet.Columns, expectedLayout.Columns);
    EXPECT_EQ(editor.Result.Sheet.ViewHeight, expectedLayout.ViewHeight);
    // A row of 352 pixels has room for 22 tiles of 16, so four tiles fill part of one row and the
    // sheet is 16 high.
    EXPECT_EQ(editor.Pictures.ImageTileset.Width(), 352);
    EXPECT_EQ(editor.Pictures.ImageTileset.Height(), 16);
    EXPECT_EQ(editor.Pictures.ImageTileset.ReadPalette(), editor.Pictures.ImageMap.ReadPalette());

    // Close-ups: the slots of the selections, with the sheet's palette.
    EXPECT_EQ(editor.Pictures.ImageTileA.PixelRow(3)[5], PatternPixel(1, 5, 3));
    EXPECT_EQ(editor.Pictures.ImageTileB.PixelRow(3)[5], PatternPixel(2, 5, 3));
    EXPECT_EQ(editor.Pictures.ImageTileB.ReadPalette(), editor.Pictures.ImageMap.ReadPalette());

    // The picture stays plain; the view shows the overlays: cell 0 (tile 1)
    // has A's cursor, cell 3 (tile 2) B's, cell 1 (tile 0) is plain; the
    // strips keep their pixels.
    EXPECT_EQ(editor.Pictures.ImageMap.PixelRow(0)[1], PatternPixel(1, 1, 0));
    const TIndexedImage map = ShownMap(editor.State, editor.Pictures);
    EXPECT_EQ(map.PixelRow(0)[1], CursorIndexA);
    EXPECT_EQ(map.PixelRow(0)[0], PatternPixel(1, 0, 0));
    // Cell 3 starts at column 3 * 16 = 48.
    EXPECT_EQ(map.PixelRow(0)[48 + 3], CursorIndexB);
    EXPECT_EQ(map.PixelRow(0)[16 + 1], PatternPixel(0, 1, 0));
    // The cells end at column 80 and row 48, so column 82 lies in the right strip and row 50 in
    // the bottom one.
    EXPECT_EQ(map.PixelRow(10)[82], StripPixel);
    EXPECT_EQ(map.PixelRow(50)[10], StripPixel);

    EXPECT_EQ(editor.Result.Info.Info, "4 tiles");
    EXPECT_EQ(editor.Result.Info.InfoTileA, "Id:1 (4 entries)");
    EXPECT_EQ(editor.Result.Info.InfoTileB, "Id:2 (3 entries)");
    // The strips count towards the view: 80 + 4 columns and 48 + 6 rows, each at the starting zoom
    // of 2.
    EXPECT_EQ(editor.Result.Info.MapViewWidth, 84 * 2);
    EXPECT_EQ(editor.Result.Info.MapViewHeight, 54 * 2);
}

TEST(RefreshAll, NeverCutsTheOverlaysIntoTiles) {
    for (DisplayMode mode : {DisplayMode::Cursor, DisplayMode::Solo}) {
        LoadedEditor editor(8, 1, 3);
        editor.Settings.ModeA = mode;
        editor.Result = RefreshAll(editor.State, editor.Pictures, editor.Settings);
        const EditingState once = editor.State;
        const ViewPictures shownOnce = editor.Pictures;
        // If the first refresh had left cursors or Solo drawing in ImageMap, this one would cut
        // those cells as new tiles, and both the count of 4 and the comparison with the copies
        // would fail.
        RefreshAll(editor.State, editor.Pictures, editor.Settings);
        ExpectSameEditor(editor.State, editor.Pictures, once, shownOnce);
        EXPECT_EQ(editor.State.TileCount, 4);
    }
}

TEST(RefreshAll, TheMapIsWhatAFullRedrawOfTheNewCutGives) {
    const DisplayMode modes[] = {DisplayMode::Cursor, DisplayMode::Solo, DisplayMode::None};
    for (DisplayMode modeA : modes)
        for (DisplayMode modeB : modes) {
            LoadedEditor editor(8, 3, 0);
            editor.Settings.ModeA = modeA;
            editor.Settings.ModeB = modeB;
            // A pen stroke that changes tile 1 in every cell that holds it.
            TileSlot(editor.State, 1)[5] = 200;
            RefreshAll(editor.State, editor.Pictures, editor.Settings);
            TIndexedImage redrawn = editor.Pictures.ImageMap;
            // Draws over a copy of the plain map, so the picture that ShownMap starts from below
            // stays free of overlays.
            DrawMap(editor.State, redrawn, true, modeA, modeB);
            EXPECT_TRUE(AllPixels(redrawn) == AllPixels(ShownMap(editor.State, editor.Pictures)))
                << int(modeA) << "/" << int(modeB);
            EXPECT_EQ(TileSlot(editor.State, 1)[5], 200);
        }
}

TEST(RefreshAll, WithoutAMapAllocatesAnEmptyStore) {
    EditingState state = StartState();
    ViewPictures pictures;
    const RedrawResult result = RefreshAll(state, pictures, StartSettings());
    EXPECT_EQ(state.TileCount, 0);
    EXPECT_EQ(state.TileCapacity, 1024);
    // 1024 slots of 16 x 16 = 256 bytes, all zero. The store is allocated even without a map, so
    // the capacity is the same as for a map with four tiles.
    EXPECT_EQ(state.Tiles, std::vector<uint8_t>(1024 * 256, 0));
    EXPECT_EQ(pictures.ImageTileset.Width(), 352);
    EXPECT_EQ(pictures.ImageTileset.Height(), 0);
    EXPECT_EQ(AllPixels(pictures.ImageTileA), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(result.Info.Info, "0 tiles");
    // Selection 0 stays as it is although there is no tile 0; it simply counts no cells.
    EXPECT_EQ(result.Info.InfoTileB, "Id:0 (0 entries)");
    EXPECT_EQ(result.Info.MapViewWidth, 0);
}

TEST(SelectTile, SetsTheSelectionAndRedrawsTheViews) {
    LoadedEditor editor(16, 0, 0);
    RedrawResult result;
    ASSERT_TRUE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::B, 3, result));
    EXPECT_EQ(editor.State.TileB, 3);
    EXPECT_EQ(editor.State.TileA, 0);
    EXPECT_EQ(result.Info.InfoTileB, "Id:3 (1 entries)");
    EXPECT_EQ(editor.Pictures.ImageTileB.PixelRow(2)[7], PatternPixel(3, 7, 2));
    // Cell 7 holds tile 3 and now carries B's cursor; cell 0 lost nothing.
    const TIndexedImage shown = ShownMap(editor.State, editor.Pictures);
    // Cell 7 is row 1, column 2 of the five-column grid, so it starts at x 32, y 16.
    EXPECT_EQ(shown.PixelRow(16)[32 + 1], CursorIndexB);
    EXPECT_EQ(shown.PixelRow(0)[1], PatternPixel(1, 1, 0));
    // The sheet marks tile 3 (fourth cell of its first row).
    EXPECT_EQ(editor.Pictures.ImageTileset.PixelRow(0)[48 + 1], CursorIndexB);
}

TEST(SelectTile, SelectingTheSameTileAgainRedraws) {
    LoadedEditor editor(16, 2, 0);
    // A wrong pixel put in on purpose: tile 2 has 107 here, so finding 107 afterwards proves the
    // close-up was drawn again although the selection did not change.
    editor.Pictures.ImageTileA.PixelRow(0)[0] = 99;
    const uint64_t redraws = editor.Pictures.Drawn.Redraws;
    RedrawResult result;
    ASSERT_TRUE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::A, 2, result));
    EXPECT_EQ(editor.Pictures.Drawn.Redraws, redraws + 1);
    EXPECT_EQ(editor.Pictures.ImageTileA.PixelRow(0)[0], PatternPixel(2, 0, 0));
    EXPECT_EQ(result.Info.InfoTileA, editor.Result.Info.InfoTileA);
}

TEST(SelectTile, IgnoresNumbersWithoutATile) {
    // Four tiles are numbered 0 to 3. 4 is the first number past them, 1024 the first past the
    // store's capacity, and -1 lies below the range.
    for (int32_t tile : {4, 5, 1024, -1}) {
        LoadedEditor editor(16, 1, 2);
        const uint64_t redraws = editor.Pictures.Drawn.Redraws;
        const EditingState stateBefore = editor.State;
        const ViewPictures picturesBefore = editor.Pictures;
        RedrawResult result;
        // A marker that shows whether a refused call wrote to the result.
        result.Info.Info = "untouched";
        EXPECT_FALSE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::A, tile, result));
        EXPECT_EQ(result.Info.Info, "untouched");
        EXPECT_EQ(editor.Pictures.Drawn.Redraws, redraws);
        ExpectSameEditor(editor.State, editor.Pictures, stateBefore, picturesBefore);
    }
    EditingState empty = StartState();
    ViewPictures pictures;
    RefreshAll(empty, pictures, StartSettings());
    RedrawResult result;
    // With an empty store even 0 is refused, because the test is against the tile count.
    EXPECT_FALSE(SelectTile(empty, pictures, StartSettings(), Selection::B, 0, result));
}

TEST(SelectTile, TheSheetMarksBothSelectionsInEveryMode) {
    const DisplayMode modes[] = {DisplayMode::Cursor, DisplayMode::Solo, DisplayMode::None};
    for (DisplayMode modeA : modes)
        for (DisplayMode modeB : modes) {
            LoadedEditor editor(16, 0, 0);
            editor.Settings.ModeA = modeA;
            editor.Settings.ModeB = modeB;
            RedrawResult result;
            ASSERT_TRUE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::A, 1, result));
            ASSERT_TRUE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::B, 1, result));
            const uint8_t* sheetRow = editor.Pictures.ImageTileset.PixelRow(0);
            // Both selections are on tile 1, whose cell starts at column 16. A's cursor shows at
            // offset 1 and B's at offset 3, so neither hides the other, even in modes that leave
            // cursors off the map.
            EXPECT_EQ(sheetRow[16 + 1], CursorIndexA);
            EXPECT_EQ(sheetRow[16 + 3], CursorIndexB);
            // Tile 0 was selected twice before the two calls; its plain pixel shows that the old
            // marks are gone.
            EXPECT_EQ(sheetRow[1], PatternPixel(0, 1, 0));
        }
}

// Makes two tiles equal by painting one slot, as the pen does, and refreshes.
void MergeTile(LoadedEditor& editor, int32_t painted, int32_t into) {
    // The slots must both exist. A failed ASSERT here leaves only this helper, not the test that
    // called it, so callers check the tile count afterwards.
    const int32_t bytes = TileBytes(editor.State);
    uint8_t* target = TileSlot(editor.State, painted);
    const uint8_t* source = TileSlot(editor.State, into);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    std::copy(source, source + bytes, target);
    // The refresh carries the painted slot into the map and cuts it again, where the two equal
    // tiles become one. Numbers may shift, since the joined tile now has the cells of both.
    editor.Result = RefreshAll(editor.State, editor.Pictures, editor.Settings);
}

TEST(StaleSelections, NothingReadsOrWritesOutsideTheStore) {
    LoadedEditor editor(8, 3, 2);
    // Tile 3 now looks like tile 2, so three tiles numbered 0 to 2 remain. A still says 3: a
    // refresh keeps a stale selection and shows an empty close-up with 0 entries for it.
    MergeTile(editor, 3, 2);
    ASSERT_EQ(editor.State.TileCount, 3);
    EXPECT_EQ(editor.State.TileA, 3);
    EXPECT_EQ(editor.Result.Info.InfoTileA, "Id:3 (0 entries)");
    EXPECT_EQ(AllPixels(editor.Pictures.ImageTileA), std::vector<uint8_t>(64, 0));

    // Tiles 1 and 2 had four cells each by now, so the joined tile has eight and the other one
    // seven. B's number 2 is stale from here on.
    MergeTile(editor, 2, 1);
    ASSERT_EQ(editor.State.TileCount, 2);
    EXPECT_EQ(editor.Result.Info.InfoTileB, "Id:2 (0 entries)");

    const int32_t capacity = editor.State.TileCapacity;
    // The values go from the first unused slot and the last slot of the store to the first numbers
    // outside it, then the largest a uint16_t cell can hold. 1 << 30 times 64 bytes per tile is
    // 2^36, which would overflow a 32-bit offset.
    for (int32_t stale : {editor.State.TileCount, capacity - 1, capacity, capacity + 1, 65535, 1 << 30}) {
        SCOPED_TRACE(stale);
        editor.State.TileA = stale;
        editor.State.TileB = stale;
        for (DisplayMode mode : {DisplayMode::Cursor, DisplayMode::Solo}) {
            editor.Settings.ModeA = mode;
            editor.Result = RefreshAll(editor.State, editor.Pictures, editor.Settings);
            EXPECT_EQ(editor.Result.Info.InfoTileA, "Id:" + std::to_string(stale) + " (0 entries)");
            EXPECT_EQ(AllPixels(editor.Pictures.ImageTileA), std::vector<uint8_t>(64, 0));
            EXPECT_EQ(AllPixels(editor.Pictures.ImageTileB), std::vector<uint8_t>(64, 0));
        }
        RedrawResult result;
        EXPECT_FALSE(SelectTile(editor.State, editor.Pictures, editor.Settings, Selection::A, stale, result));
        // Called directly as well, without the check in SelectTile that refuses such a number.
        DrawTile(editor.State, editor.Pictures.ImageTileset, editor.Pictures.ImageTileB, stale);
        EXPECT_EQ(editor.State.TileA, stale);
    }
    // Refreshing with the stale selections changed no tile.
    EXPECT_EQ(editor.State.TileCount, 2);
}

// A document showing `map` (written to `path` first) in the start settings.
Document DocumentShowing(const TIndexedImage& map, const std::string& path, int32_t tileSize = 16) {
    Document document;
    // The settings come before the map, so that the pictures drawn on opening already have the
    // sheet layout the references use.
    document.SetViewSettings(StartSettings());
    test::OpenMap(document, map, path, tileSize);
    return document;
}

TEST(DocumentLoad, GivesWhatAFullRefreshOfTheReadPictureGives) {
    TempFolder folder;
    const std::string path = folder.File("map.bmp");
    Document document = DocumentShowing(PatternMap(16, 5, FifteenCells), folder.File("old.bmp"));
    // Selections, pen, zoom and cursor colors are moved off their starting values, so the checks
    // below can tell what a load resets and what it keeps.
    document.SelectTiles(3, 2);
    document.SetPenColor(7);
    test::SetMapZoom(document, 3);
    test::SetCursorColors(document, 0x000000FF, 0x00FF0000);
    // The same four patterns in other cells, again used 7, 4, 3 and 1 times, so their numbers stay
    // while the grid changes.
    WriteBmpFile(PatternMap(16, 5, {2, 2, 0, 1, 3, 0, 0, 0, 1, 1, 2, 0, 0, 1, 0}), path);

    const RedrawResult result = document.Load(path);

    LoadedEditor reference(16, 0, 0);
    reference.Settings.MapZoom = 3;
    reference.Settings.ColorA = 0x000000FF;
    reference.Settings.ColorB = 0x00FF0000;
    reference.Pictures.ImageMap = ReadBmpFile(path);
    // No grid: the plain redraw a refresh begins with writes nothing.
    reference.State.MapTilesX = 0;
    reference.State.MapTilesY = 0;
    const RedrawResult expected = RefreshAll(reference.State, reference.Pictures, reference.Settings);

    ExpectSameEditor(document.State(), document.Pictures(), reference.State, reference.Pictures);
    // Loading keeps the pen and the view settings.
    EXPECT_EQ(document.PenColor(), 7);
    EXPECT_EQ(document.Settings().MapZoom, 3);
    // The low byte of a color setting is red: 0x000000FF becomes {255, 0, 0}, and 0x00FF0000
    // becomes {0, 0, 255}.
    EXPECT_EQ(document.Pictures().ImageMap.ReadPalette()[CursorIndexA], (Rgb{255, 0, 0}));
    EXPECT_EQ(document.Pictures().ImageMap.ReadPalette()[CursorIndexB], (Rgb{0, 0, 255}));
    EXPECT_EQ(result.Info.InfoTileA, expected.Info.InfoTileA);
    EXPECT_EQ(result.Info.MapViewWidth, 84 * 3);
    EXPECT_EQ(result.Sheet.ViewWidth, expected.Sheet.ViewWidth);
}

TEST(DocumentLoad, AFailedReadChangesNothing) {
    TempFolder folder;
    const std::string notABitmap = folder.File("broken.bmp");
    { std::ofstream(notABitmap) << "not a bitmap"; }
    // Only broken.bmp exists among these; the other two names were never written to the folder. A
    // new document for each path keeps one failure from affecting the next.
    for (const std::string& path : {folder.File("missing.bmp"), notABitmap, folder.File("picture.png")}) {
        Document document = DocumentShowing(PatternMap(16, 5, FifteenCells), folder.File("map.bmp"));
        document.SelectTiles(3, 1);
        const EditingState stateBefore = document.State();
        const ViewPictures picturesBefore = document.Pictures();
        EXPECT_THROW(document.Load(path), QuarvelError) << path;
        ExpectSameEditor(document.State(), document.Pictures(), stateBefore, picturesBefore);
    }
}

// 2056 x 2048 pixels where every 8 x 8 cell differs: 65792 distinct tiles at
// 8 pixels (over the limit), 16384 at 16 pixels.
TIndexedImage MapOverTheLimitAtEightPixels() {
    TIndexedImage map = test::FilledImage(2056, 2048, 0);
    map.WritePalette(test::RampWithWhiteAt9());
    for (int32_t row = 0; row < 256; ++row)
        for (int32_t column = 0; column < 257; ++column) {
            // Each cell writes its own number into its first three pixels. The third is needed
            // because numbers reach 65791: cell 65536 gives 0, 0, 1 and would equal cell 0 without
            // it. At 16 pixels, 128 x 128 whole cells remain, distinct through their top left
            // corner.
            const int32_t cell = row * 257 + column;
            uint8_t* top = map.PixelRow(row * 8) + column * 8;
            top[0] = uint8_t(cell);
            top[1] = uint8_t(cell >> 8);
            top[2] = uint8_t(cell >> 16);
        }
    return map;
}

TEST(DocumentLoad, AMapOverTheTileLimitIsRefusedAndTheOldMapStays) {
    TempFolder folder;
    const std::string path = folder.File("huge.bmp");
    WriteBmpFile(MapOverTheLimitAtEightPixels(), path);

    // Opened at 8 pixels because Load cuts at the document's current tile size, and the file is
    // over the limit only at that size.
    Document document = DocumentShowing(PatternMap(8, 5, FifteenCells), folder.File("map.bmp"), 8);
    document.SelectTiles(2, 1);
    const EditingState stateBefore = document.State();
    const ViewPictures picturesBefore = document.Pictures();
    try {
        document.Load(path);
        FAIL() << "the map was accepted";
    } catch (const TileLimitError& error) {
        // The error gives the full number of distinct tiles, 257 * 256, so counting goes on past
        // the limit.
        EXPECT_EQ(error.DistinctTiles(), 65792);
        EXPECT_NE(std::string(error.what()).find("65792"), std::string::npos) << error.what();
    }
    ExpectSameEditor(document.State(), document.Pictures(), stateBefore, picturesBefore);

    // At 16 pixels the same file fits.
    Document wide;
    wide.Load(path);
    EXPECT_EQ(wide.State().TileCount, 16384);
}

TEST(DocumentChangeTileSize, SixteenToEightAndBackGivesTheSameTiles) {
    TempFolder folder;
    Document document = DocumentShowing(PatternMap(16, 5, FifteenCells), folder.File("map.bmp"));
    document.SelectTiles(2, 3);
    const EditingState before = document.State();

    const RedrawResult eight = document.ChangeTileSize(8);
    EXPECT_EQ(document.State().TileSize, 8);
    // 84 / 8 = 10 columns and 54 / 8 = 6 rows; the strips, 4 and 6 pixels wide, still form no
    // cell.
    EXPECT_EQ(document.State().MapTilesX, 10);
    EXPECT_EQ(document.State().MapTilesY, 6);
    EXPECT_EQ(document.State().TileA, 0);
    EXPECT_EQ(document.State().TileB, 0);
    EXPECT_EQ(document.Pictures().ImageTileA.Width(), 8);
    EXPECT_EQ(eight.Info.Info, std::to_string(document.State().TileCount) + " tiles");

    document.ChangeTileSize(16);
    EXPECT_EQ(document.State().TileSize, 16);
    // Compared field by field because the selections differ by design: they were 2 and 3 and are
    // now 0.
    EXPECT_EQ(document.State().TileMap, before.TileMap);
    EXPECT_EQ(document.State().Tiles, before.Tiles);
    EXPECT_EQ(document.State().TileCount, before.TileCount);

    // The pictures are those of a refresh with both selections at 0.
    LoadedEditor reference(16, 0, 0);
    ExpectSameEditor(document.State(), document.Pictures(), reference.State, reference.Pictures);
}

TEST(DocumentChangeTileSize, UndoingItCutsAndRedrawsOnce) {
    TempFolder folder;
    Document document = DocumentShowing(PatternMap(16, 5, FifteenCells), folder.File("map.bmp"));
    document.SelectTiles(2, 3);
    document.ChangeTileSize(8);
    // Undo first, then redo. Each may cut and redraw just once, though it brings back the tile
    // size, the grid and the selections together.
    for (bool undo : {true, false}) {
        const uint64_t redraws = document.Pictures().Drawn.Redraws;
        const uint64_t cuts = document.Pictures().Drawn.Cuts;
        ASSERT_TRUE(undo ? document.Undo() : document.Redo());
        EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws + 1) << undo;
        EXPECT_EQ(document.Pictures().Drawn.Cuts, cuts + 1) << undo;
    }
    document.Undo();
    // The size change had reset both selections to 0, so the undo entry has to hold the earlier
    // ones.
    EXPECT_EQ(document.State().TileA, 2);
    EXPECT_EQ(document.State().TileB, 3);
}

TEST(DocumentChangeTileSize, ARefusalLeavesEverythingAsItWas) {
    TempFolder folder;
    // Opens at 16 pixels, where the map has 16384 tiles; only the change to 8 goes over the limit.
    Document document = DocumentShowing(MapOverTheLimitAtEightPixels(), folder.File("huge.bmp"));
    document.SelectTiles(5, 9);
    const EditingState stateBefore = document.State();
    const ViewPictures picturesBefore = document.Pictures();

    EXPECT_THROW(document.ChangeTileSize(8), TileLimitError);
    ExpectSameEditor(document.State(), document.Pictures(), stateBefore, picturesBefore);
    // A refused change adds no undo entry, and neither did selecting tiles.
    EXPECT_FALSE(document.CanUndo());
}

TEST(DocumentChangeTileSize, RefusesSizesOtherThanEightAndSixteen) {
    TempFolder folder;
    Document document = DocumentShowing(PatternMap(16, 5, FifteenCells), folder.File("map.bmp"));
    document.SelectTiles(1, 1);
    const EditingState stateBefore = document.State();
    const ViewPictures picturesBefore = document.Pictures();
    // The four calls share one document, so a change left behind by any of them shows in the
    // comparison after the loop.
    for (int32_t size : {0, 12, 32, -8})
        EXPECT_THROW(document.ChangeTileSize(size), QuarvelError) << size;
    ExpectSameEditor(document.State(), document.Pictures(), stateBefore, picturesBefore);
}

}  // namespace
}  // namespace quarvel
