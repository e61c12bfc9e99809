// The document redraws only what a command changes. Whatever it skips, every
// view must end up exactly as the full refresh (write back, cut, sort, draw
// everything) would leave it: these tests hold each command against that.

#include "editor/Document.h"
#include "editor/Refresh.h"

#include "imaging/BmpWriter.h"
#include "tiles/TileTestMaps.h"

#include "support/OpenMap.h"
#include "support/TempFolder.h"
#include "support/ViewSettingChanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace quarvel {
namespace {

using test::MapOfTiles;
using test::PictureBytes;

using test::TempFolder;

// The palette is part of the comparison: after a change of cursor colours the indices may be the
// same while the view looks different.
bool SamePicture(const TIndexedImage& a, const TIndexedImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Palette() == b.Palette() &&
           PictureBytes(a) == PictureBytes(b);
}

// Runs the full refresh on a copy of the document's state and pictures and
// expects the same state, the same four pictures, the same shown map and, for
// a command that redrew, the same texts and sheet layout.
void ExpectAsFullRefresh(const Document& document, const std::optional<RedrawResult>& result,
                         const std::string& when) {
    // RefreshAll works on these copies and writes its results into them, so the document itself
    // stays as the command left it and the check can run after every step of a longer sequence.
    EditingState state = document.State();
    ViewPictures pictures = document.Pictures();
    // The marks of kept tiles are handed over separately from the state and the pictures, so they
    // are made here from the document's own list. Without them a document with kept tiles would
    // differ from its refreshed copy at the marked cells.
    const KeptTileMarks kept =
        MakeKeptTileMarks(document.KeptTiles(), state.TileCount, document.Pictures().ImageMap.Palette());
    const RedrawResult full = RefreshAll(state, pictures, document.Settings(), kept);
    const EditingState& s = document.State();
    // RefreshAll cuts the map anew, so a command that changed pixels without cutting shows up here
    // as a different grid, tile list or count. The selections are compared as well, because a new
    // cut can renumber tiles.
    EXPECT_EQ(s.TileMap, state.TileMap) << when;
    EXPECT_EQ(s.Tiles, state.Tiles) << when;
    EXPECT_EQ(s.TileCount, state.TileCount) << when;
    EXPECT_EQ(s.TileA, state.TileA) << when;
    EXPECT_EQ(s.TileB, state.TileB) << when;
    const ViewPictures& p = document.Pictures();
    EXPECT_TRUE(SamePicture(p.ImageMap, pictures.ImageMap)) << when << ": map picture";
    // The map is compared twice: ImageMap holds the plain pixels, ShownMap what the view displays
    // with cursors and marks. A skipped redraw can leave the second out of date while the first is
    // right.
    EXPECT_TRUE(SamePicture(document.ShownMap(), ShownMap(state, pictures))) << when << ": shown map";
    EXPECT_TRUE(SamePicture(p.ImageTileset, pictures.ImageTileset)) << when << ": sheet";
    EXPECT_TRUE(SamePicture(p.ImageTileA, pictures.ImageTileA)) << when << ": close-up A";
    EXPECT_TRUE(SamePicture(p.ImageTileB, pictures.ImageTileB)) << when << ": close-up B";
    // An empty result means that the command drew nothing and so has no texts or layout to
    // compare; the state and pictures above must match all the same.
    if (result) {
        EXPECT_EQ(result->Info.Info, full.Info.Info) << when;
        EXPECT_EQ(result->Info.InfoTileA, full.Info.InfoTileA) << when;
        EXPECT_EQ(result->Info.InfoTileB, full.Info.InfoTileB) << when;
        EXPECT_EQ(result->Info.MapViewWidth, full.Info.MapViewWidth) << when;
        EXPECT_EQ(result->Info.MapViewHeight, full.Info.MapViewHeight) << when;
        EXPECT_TRUE(result->Sheet == full.Sheet) << when << ": sheet layout";
    }
}

// Starts from a default ViewSettings, so zooms, colours and close-up size changed by an earlier
// command go back to their defaults when the result is handed to SetViewSettings.
ViewSettings Settings(int32_t panelWidth, int32_t panelHeight, DisplayMode modeA = DisplayMode::Cursor,
                       DisplayMode modeB = DisplayMode::Cursor) {
    ViewSettings settings;
    settings.ModeA = modeA;
    settings.ModeB = modeB;
    settings.Sheet.PanelWidth = panelWidth;
    settings.Sheet.PanelHeight = panelHeight;
    return settings;
}

// An 8-pixel map of 12 x 9 cells over 40 tile contents with strips at the
// right and the bottom: a sheet of several rows at the usual panel width.
TIndexedImage RedrawMap() {
    std::vector<int32_t> ids(12 * 9);
    // The first 40 cells step through the contents by 7, which shares no factor with 40, so each
    // content occurs at least once: cells 1, 5 and 6 get 7, 35 and 2. Later cells repeat contents,
    // every third one content 0.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int32_t(i < 40 ? (i * 7) % 40 : i % 3 == 0 ? 0 : (i * 11) % 40);
    TIndexedImage map = MapOfTiles(8, 12, 9, ids, 3, 5, 7);
    PaletteColors palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 5)};
    map.WritePalette(palette);
    return map;
}

class DocumentRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.File("map.bmp");
        document.SetViewSettings(Settings(700, 341));
        test::OpenMap(document, RedrawMap(), path, 8);
        // One tile per content: tests name tiles such as 7 and 39 by number and need them to
        // exist. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_EQ(document.State().TileCount, 40);
    }

    // The map view position of cell (column, row) at the current zoom.
    std::pair<int32_t, int32_t> CellAt(int32_t column, int32_t row) const {
        // One pixel inside the cell's top left corner, in zoomed pixels: at zoom 2, cell (3, 1)
        // gives (49, 17). The zoom is read on each call, so a position holds only until the zoom
        // changes.
        const int32_t zoomed = 8 * document.Settings().MapZoom;
        return {column * zoomed + 1, row * zoomed + 1};
    }

    TempFolder folder;
    std::string path;
    Document document;
};

// Run returns what the command returned, empty when it drew nothing. Cuts is an exact count, so a
// needless cut fails as well as a missing one.
struct CommandCase {
    const char* Name;
    std::function<std::optional<RedrawResult>(Document&)> Run;
    int Cuts;  // how many times the command cuts the map
};

std::optional<RedrawResult> SelectCell(Document& d, PointerButtons held, int32_t column, int32_t row) {
    const int32_t zoomed = 8 * d.Settings().MapZoom;
    return d.SelectAtMap(held, column * zoomed + 1, row * zoomed + 1);
}

// In PointerButtons the left button comes first and selects A; the right one selects B. A command
// that leaves the map's pixels alone costs no cut, one that changes them costs one. Sheet cells
// are 16 pixels, an 8-pixel tile at zoom 2, so (49, 17) lies in column 3, row 1.
const CommandCase Commands[] = {
    {"select A on the map", [](Document& d) { return SelectCell(d, {true, false}, 5, 2); }, 0},
    {"select B on the map", [](Document& d) { return SelectCell(d, {false, true}, 7, 4); }, 0},
    {"select both on the map", [](Document& d) { return SelectCell(d, {true, true}, 1, 8); }, 0},
    {"select A on the sheet", [](Document& d) { return d.SelectAtSheet({true, false}, 3 * 16 + 1, 16 + 1); }, 0},
    {"select B on the sheet", [](Document& d) { return d.SelectAtSheet({false, true}, 5 * 16 + 2, 2); }, 0},
    {"A solo", [](Document& d) { return d.SetViewSettings(Settings(700, 341, DisplayMode::Solo)); }, 0},
    {"B solo, A none",
     [](Document& d) { return d.SetViewSettings(Settings(700, 341, DisplayMode::None, DisplayMode::Solo)); }, 0},
    {"both none",
     [](Document& d) { return d.SetViewSettings(Settings(700, 341, DisplayMode::None, DisplayMode::None)); }, 0},
    {"A none, B cursor", [](Document& d) { return d.SetViewSettings(Settings(700, 341, DisplayMode::None)); }, 0},
    {"map zoom 4", [](Document& d) { return test::SetMapZoom(d, 4); }, 0},
    {"map zoom 3", [](Document& d) { return test::SetMapZoom(d, 3); }, 0},
    {"tileset zoom 3", [](Document& d) { return test::SetTilesetZoom(d, 3); }, 0},
    {"tileset zoom 4", [](Document& d) { return test::SetTilesetZoom(d, 4); }, 0},
    {"wider panel", [](Document& d) { return d.SetViewSettings(Settings(1298, 341)); }, 0},
    {"lower panel", [](Document& d) { return d.SetViewSettings(Settings(700, 200)); }, 0},
    {"closed panel", [](Document& d) { return d.SetViewSettings(Settings(700, 0)); }, 0},
    {"narrow panel", [](Document& d) { return d.SetViewSettings(Settings(560, 341)); }, 0},
    {"cursor colours", [](Document& d) { return test::SetCursorColors(d, 0x000000FF, 0x00FF00FF); }, 0},
    {"same colours", [](Document& d) { return test::SetCursorColors(d, d.Settings().ColorA, d.Settings().ColorB); }, 0},
    {"replace A by A",
     [](Document& d) {
         // Both buttons give A and B the same sheet cell, so the replacement finds no pixel to
         // change and must not cut.
         d.SelectAtSheet({true, true}, 16 + 1, 1);
         return d.Replace(ReplaceDirection::BWithA);
     },
     0},
    {"replace B with A",
     [](Document& d) {
         d.SelectAtSheet({true, false}, 16 + 1, 1);
         d.SelectAtSheet({false, true}, 2 * 16 + 1, 1);
         return d.Replace(ReplaceDirection::BWithA);
     },
     1},
    {"same tile size", [](Document& d) { return d.ChangeTileSize(8); }, 0},
    {"paint a stroke",
     [](Document& d) {
         // On a 256-pixel close-up of an 8-pixel tile, one tile pixel covers 32: the stroke runs
         // from pixel (0, 0) to (6, 3). However many pixels it paints, the whole stroke may cost
         // one cut.
         d.BeginStroke(CloseUp::A, {true, false}, 3, 3);
         d.MoveStroke({true, false}, 200, 100);
         return d.EndStroke();
     },
     1},
};

// The first tile after 1 that is not kept.
int32_t FirstUnkept(const Document& d) {
    // The search starts at 2 because tile 1 is the kept tile that others are merged into. It has
    // no upper bound and needs an unkept tile: RunEveryCommand keeps at most 1, the tile of B and
    // 39, so it stops at 2 or 3.
    int32_t tile = 2;
    while (d.IsKept(tile))
        ++tile;
    return tile;
}

// Commands on kept tiles, run after the kept tiles of the test below.
const CommandCase KeptCommands[] = {
    {"keep tile A", [](Document& d) { return d.SetKept(d.State().TileA, true); }, 0},
    {"unkeep tile 1", [](Document& d) { return d.SetKept(1, false); }, 0},
    {"keep a tile kept", [](Document& d) { return d.SetKept(1, true); }, 0},
    {"keep cells", [](Document& d) { return d.KeepCells(4, 3, 3, 2); }, 0},
    {"merge into a kept tile",
     [](Document& d) { return d.MergeTiles(FirstUnkept(d), 1); }, 1},
    {"merge, then undo",
     [](Document& d) {
         // A kept tile may take in others but may not be merged away, so the unkept tile is the
         // first argument and kept tile 1 the second. Merge and undo both change the map, hence
         // two cuts.
         d.MergeTiles(FirstUnkept(d), 1);
         return d.Undo();
     },
     2},
};

// Each command, from a state where both selections and a mode differ from
// the start, gives every view exactly as the full refresh does, and cuts only
// when it changes the picture; with tiles kept, their marks too.
void RunEveryCommand(Document& d, const std::string& path, bool keep, const std::vector<CommandCase>& commands,
                     const std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)>& cellAt) {
    for (const CommandCase& command : commands) {
        // Loading drops the history and the kept tiles of the case before, and the settings are
        // put back explicitly. They come before the selections because cellAt works with the zoom
        // in force; it reads the fixture's document, so d has to be that one.
        d.Load(path);
        d.SetViewSettings(Settings(700, 341));
        d.SelectAtMap({true, false}, cellAt(3, 1).first, cellAt(3, 1).second);
        d.SelectAtMap({false, true}, cellAt(0, 0).first, cellAt(0, 0).second);
        if (keep) {
            // Keeping comes after Load, which clears the list. Tile 39 makes sure that an entry is
            // left after the command that unkeeps tile 1.
            d.SetKept(1, true);
            d.SetKept(d.State().TileB, true);
            d.SetKept(39, true);
        }
        // Read after the preparation, whose own cuts would otherwise be counted for the command.
        const uint64_t cuts = d.Pictures().Drawn.Cuts;
        const std::optional<RedrawResult> result = command.Run(d);
        EXPECT_EQ(d.Pictures().Drawn.Cuts - cuts, uint64_t(command.Cuts)) << command.Name;
        ExpectAsFullRefresh(d, result, std::string(command.Name) + (keep ? ", tiles kept" : ""));
        if (keep) {
            EXPECT_FALSE(d.KeptTiles().empty()) << command.Name;
        }
    }
}

TEST_F(DocumentRedraw, EveryCommandShowsWhatTheFullRefreshShows) {
    const auto cellAt = [this](int32_t column, int32_t row) { return CellAt(column, row); };
    const std::vector<CommandCase> commands(std::begin(Commands), std::end(Commands));
    RunEveryCommand(document, path, false, commands, cellAt);
    RunEveryCommand(document, path, true, commands, cellAt);
    // These commands run with keep set only, because they count on tile 1 being kept beforehand.
    RunEveryCommand(document, path, true, {std::begin(KeptCommands), std::end(KeptCommands)}, cellAt);
}

// The marks are drawn: a kept tile's sheet cell and map cells change, and
// unkeeping it gives back the pictures from before.
TEST_F(DocumentRedraw, KeepingATileMarksItsSheetCellAndItsCellsAndUnkeepingRemovesTheMarks) {
    const TIndexedImage sheetBefore = document.Pictures().ImageTileset;
    const TIndexedImage shownBefore = document.ShownMap();
    const RedrawResult kept = document.SetKept(7, true);
    EXPECT_EQ(kept.Views & (ViewSheet | ViewMap), uint32_t(ViewSheet | ViewMap));
    EXPECT_FALSE(SamePicture(document.Pictures().ImageTileset, sheetBefore));
    const TIndexedImage shown = document.ShownMap();
    const EditingState& state = document.State();
    // Checked in both directions: a cell of tile 7 must show at least one changed pixel, another
    // cell none. The pictures are unzoomed, so cell 13 starts at pixel (8, 8).
    for (int32_t cell = 0; cell < 12 * 9; ++cell) {
        const int32_t left = cell % 12 * 8, top = cell / 12 * 8;
        bool differs = false;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                differs = differs || shown.PixelRow(top + y)[left + x] != shownBefore.PixelRow(top + y)[left + x];
        EXPECT_EQ(differs, state.TileMap[size_t(cell)] == 7) << "cell " << cell;
    }
    const RedrawResult unkept = document.SetKept(7, false);
    EXPECT_EQ(unkept.Views & (ViewSheet | ViewMap), uint32_t(ViewSheet | ViewMap));
    EXPECT_TRUE(SamePicture(document.Pictures().ImageTileset, sheetBefore));
    EXPECT_TRUE(SamePicture(document.ShownMap(), shownBefore));
}

// A drag that stays inside one cell, or comes back to the tile already
// selected, draws nothing; one that changes the selection draws once.
TEST_F(DocumentRedraw, ADragInsideOneCellDrawsNothing) {
    // Looks for a cell whose tile is not A yet, since pressing on one that is would draw nothing
    // and fail the ASSERT below. With 40 tiles on the map the loop finds one.
    int32_t first = 0;
    while (document.State().TileMap[size_t(first)] == document.State().TileA)
        ++first;
    const auto [x, y] = CellAt(first % 12, first / 12);
    ASSERT_TRUE(document.SelectAtMap({true, false}, x, y));
    const uint64_t redraws = document.Pictures().Drawn.Redraws;
    // The press is one pixel inside a cell of 16 zoomed pixels; offsets up to 12 across and 10
    // down reach 13 and 11, still in that cell.
    for (int32_t dx = 0; dx < 15; dx += 3)
        for (int32_t dy = 0; dy < 15; dy += 5)
            EXPECT_FALSE(document.SelectAtMap({true, false}, x + dx, y + dy));
    EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws);

    // Another cell of the same tile is the same selection too.
    const int32_t tile = document.State().TileA;
    for (int32_t cell = 0; cell < 12 * 9; ++cell)
        if (document.State().TileMap[size_t(cell)] == tile) {
            EXPECT_FALSE(document.SelectAtMap({true, false}, CellAt(cell % 12, cell / 12).first,
                                              CellAt(cell % 12, cell / 12).second));
        }
    EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws);

    int32_t other = 0;
    while (document.State().TileMap[size_t(other)] == tile)
        ++other;
    const auto [otherX, otherY] = CellAt(other % 12, other / 12);
    EXPECT_TRUE(document.SelectAtMap({true, false}, otherX, otherY));
    EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws + 1);
}

// After an export the view shows the plain map; selecting the tile already
// selected brings the overlays back, as a redraw did before.
TEST_F(DocumentRedraw, SelectingAfterAnExportShowsTheOverlaysAgain) {
    const auto [x, y] = CellAt(2, 2);
    document.SelectAtMap({true, false}, x, y);
    document.Export(folder.File("out.bmp"));
    EXPECT_TRUE(SamePicture(document.ShownMap(), document.Pictures().ImageMap));
    // The selection is unchanged, and such a press normally returns nothing. Here it has to
    // redraw, because the map view still shows the plain picture.
    const std::optional<RedrawResult> result = document.SelectAtMap({true, false}, x, y);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Views & ViewMap);
    EXPECT_FALSE(SamePicture(document.ShownMap(), document.Pictures().ImageMap));
    ExpectAsFullRefresh(document, result, "select after export");
}

// SelectTiles is the same path for both sides at once.
TEST_F(DocumentRedraw, SelectingBothTilesAgainAfterAnExportShowsTheOverlaysAgain) {
    document.SelectTiles(2, 5);
    document.Export(folder.File("out.bmp"));
    const std::optional<RedrawResult> result = document.SelectTiles(2, 5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Views & ViewMap);
    EXPECT_FALSE(SamePicture(document.ShownMap(), document.Pictures().ImageMap));
    ExpectAsFullRefresh(document, result, "select both after export");
    EXPECT_FALSE(document.SelectTiles(2, 5));
}

// The sheet's empty cells hold the entry nearest to white. A new cursor
// colour can become that entry: the cells follow it.
TEST(DocumentSheet, EmptyCellsTakeTheEntryNearestToWhiteAfterAColorChange) {
    TempFolder folder;
    const std::string path = folder.File("flat.bmp");
    TIndexedImage map;
    map.Resize(24, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 24; ++x)
            map.PixelRow(y)[x] = uint8_t(x / 8 + 1);
    PaletteColors palette{};
    // The greys of the file are dark, 255 / 4 = 63 at most, so none of them can be the entry
    // nearest to white.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Rgb{uint8_t(i / 4), uint8_t(i / 4), uint8_t(i / 4)};
    map.WritePalette(palette);

    Document document;
    document.SetViewSettings(Settings(700, 341));
    test::OpenMap(document, map, path, 8);
    ASSERT_EQ(document.State().TileCount, 3);
    const TIndexedImage& sheet = document.Pictures().ImageTileset;
    // The sheet is held unzoomed: three tiles of 8 pixels fill columns 0 to 23, and column 24
    // begins the first empty cell. The read below needs the sheet to be wider than that.
    ASSERT_GT(sheet.Width(), 3 * 8);
    EXPECT_EQ(sheet.PixelRow(0)[3 * 8], HideIndexLight);  // grey 240 is nearest

    // Pure white for cursor A makes its entry an exact match, so it takes over from the light
    // grey, up to the last pixel of the row.
    const std::optional<RedrawResult> result = test::SetCursorColors(document, 0x00FFFFFF, clYellow);
    EXPECT_EQ(sheet.PixelRow(0)[3 * 8], CursorIndexA);
    EXPECT_EQ(sheet.PixelRow(7)[sheet.Width() - 1], CursorIndexA);
    ExpectAsFullRefresh(document, result, "white cursor A");
}

// A display-only command tells the window which views it changed, so that
// the window repaints only those.
TEST_F(DocumentRedraw, DisplayCommandsNameTheViewsTheyChange) {
    struct Case {
        const char* Name;
        std::function<std::optional<RedrawResult>(Document&)> Run;
        uint32_t Views;
    };
    // The masks are exact: a view too many fails like a view too few. A new budget touches the
    // texts alone, while new colours touch all views.
    const Case cases[] = {
        {"map zoom", [](Document& d) { return test::SetMapZoom(d, 4); }, ViewMap | ViewTexts},
        {"modes", [](Document& d) { return d.SetViewSettings(Settings(700, 341, DisplayMode::Solo)); },
         ViewMap | ViewTexts},
        {"tileset zoom", [](Document& d) { return test::SetTilesetZoom(d, 3); }, ViewSheet | ViewTexts},
        {"colours", [](Document& d) { return test::SetCursorColors(d, 0x0000FF, 0xFF0000); }, AllViews},
        {"budget", [](Document& d) { return test::SetTileBudget(d, 30); }, ViewTexts},
        {"select on the map",
         [](Document& d) { return d.SelectAtMap({true, false}, 5 * 16 + 1, 3 * 16 + 1); },
         ViewMap | ViewSheet | ViewCloseUps | ViewTexts},
    };
    for (const Case& c : cases) {
        document.Load(path);
        const std::optional<RedrawResult> result = c.Run(document);
        ASSERT_TRUE(result) << c.Name;
        EXPECT_EQ(result->Views, c.Views) << c.Name;
    }
}

// The settings in force draw nothing, nor does the close-ups' size, which
// only maps the next press.
TEST_F(DocumentRedraw, SettingsThatShowNothingNewDrawNothing) {
    const uint64_t redraws = document.Pictures().Drawn.Redraws;
    EXPECT_FALSE(document.SetViewSettings(document.Settings()));
    // The new size returns nothing here, yet it must be stored: the stroke below shows that it
    // took effect.
    EXPECT_FALSE(test::ChangeSettings(document, [](ViewSettings& s) {
        s.CloseUpWidth = 128;
        s.CloseUpHeight = 128;
    }));
    EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws);
    // A control whose click always redraws asks for it.
    const std::optional<RedrawResult> again = document.Redraw();
    EXPECT_EQ(document.Pictures().Drawn.Redraws, redraws + 1);
    ExpectAsFullRefresh(document, again, "same settings, redrawn");

    // (127, 127) is pixel (7, 7) of the 8-pixel tile on a 128-pixel close-up,
    // (3, 3) on the 256-pixel one.
    document.SetPenColor(251);
    // Taken by value, because the stroke writes into the slot it is copied from. The ASSERTs make
    // sure that the index 7 * 8 + 7 exists and that the pixel does not have the pen's colour
    // beforehand.
    const std::vector<uint8_t> before = CopyOfTileSlot(document.State(), document.State().TileA);
    ASSERT_EQ(before.size(), 64u);
    ASSERT_NE(before[7 * 8 + 7], 251);
    document.BeginStroke(CloseUp::A, {true, false}, 127, 127);
    // Read while the stroke is open: ending it may cut the map again, after which the number in
    // TileA may name another tile.
    const std::vector<uint8_t> painted = CopyOfTileSlot(document.State(), document.State().TileA);
    document.EndStroke();
    EXPECT_EQ(painted[7 * 8 + 7], 251);
    EXPECT_EQ(painted[3 * 8 + 3], before[3 * 8 + 3]);
}

// A random walk over every kind of command, with a fixed seed: after each
// one the views are those of the full refresh.
TEST_F(DocumentRedraw, ARandomSequenceShowsWhatTheFullRefreshShows) {
    std::mt19937 random(20261216u);
    const DisplayMode modes[] = {DisplayMode::Cursor, DisplayMode::Solo, DisplayMode::None};
    // The walk keeps its own settings, in which zooms and colours stay at their defaults. Kinds 4
    // and 5 hand over the whole structure, so they also take back the zooms and colours that kinds
    // 6 to 8 set on the document.
    ViewSettings settings = Settings(700, 341);
    for (int step = 0; step < 300; ++step) {
        const uint32_t kind = random() % 12;
        std::optional<RedrawResult> result;
        std::string name = "step " + std::to_string(step) + ": ";
        const uint64_t cuts = document.Pictures().Drawn.Cuts;
        bool mayCut = false;
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            const PointerButtons held{random() % 2 == 0, random() % 3 == 0};
            const int32_t zoomed = 8 * document.Settings().MapZoom;
            // The ranges reach past the map: at zoom 2 the positions go up to 207 and 159, while
            // the map of 99 x 77 pixels ends at 197 and 153. Strips and outside positions are thus
            // tried as well.
            result = document.SelectAtMap(held, int32_t(random() % uint32_t(13 * zoomed)),
                                          int32_t(random() % uint32_t(10 * zoomed)));
            name += "select on the map";
            break;
        }
        case 3: {
            const PointerButtons held{random() % 2 == 0, random() % 2 == 0};
            result = document.SelectAtSheet(held, int32_t(random() % 700), int32_t(random() % 200));
            name += "select on the sheet";
            break;
        }
        case 4:
            settings.ModeA = modes[random() % 3];
            settings.ModeB = modes[random() % 3];
            result = document.SetViewSettings(settings);
            name += "modes";
            break;
        case 5:
            settings.Sheet.PanelWidth = int32_t(560 + random() % 800);
            settings.Sheet.PanelHeight = int32_t(random() % 400);
            result = document.SetViewSettings(settings);
            name += "panel size";
            break;
        case 6:
            result = test::SetMapZoom(document, int32_t(2 + random() % 3));
            name += "map zoom";
            break;
        case 7:
            result = test::SetTilesetZoom(document, int32_t(2 + random() % 3));
            name += "tileset zoom";
            break;
        case 8:
            result = test::SetCursorColors(document, TColor(random() & 0xFFFFFF), TColor(random() & 0xFFFFFF));
            name += "colours";
            break;
        case 9:
            // Replacing a tile by itself changes nothing, so this may cut but need not.
            result = document.Replace(random() % 2 == 0 ? ReplaceDirection::BWithA : ReplaceDirection::AWithB);
            name += "replace";
            mayCut = true;
            break;
        case 10:
            if (random() % 2 == 0)
                result = document.Undo();
            else
                result = document.Redo();
            name += "undo or redo";
            mayCut = true;
            break;
        default:
            document.BeginStroke(random() % 2 == 0 ? CloseUp::A : CloseUp::B, {true, false},
                                 int32_t(random() % 256), int32_t(random() % 256));
            result = document.EndStroke();
            name += "stroke";
            mayCut = true;
            break;
        }
        if (!mayCut) {
            ASSERT_EQ(document.Pictures().Drawn.Cuts, cuts) << name;
        }
        ASSERT_LE(document.Pictures().Drawn.Cuts - cuts, 1u) << name;
        ExpectAsFullRefresh(document, result, name);
        // Failed EXPECTs do not stop the loop by themselves. Leaving it at the first failing step
        // keeps later ones, which start from a wrong state, from burying the cause.
        if (::testing::Test::HasFailure())
            break;
    }
}

}  // namespace
}  // namespace quarvel
