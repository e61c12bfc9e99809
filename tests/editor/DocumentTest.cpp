/*
 * Runs editing commands on small generated maps and checks what they leave in the state, the
 * pictures, the history and the texts. A fixture writes its map into a temporary folder and opens
 * it; a test then selects tiles, often by pressing on view positions, runs commands and compares
 * the document with a Snapshot or with expected values. ExpectSame goes through one list of fields
 * for undo, redo and refused commands alike. Positions such as 3 * 16 * 2 mean column 3 at tile
 * size 16 and map zoom 2, and tile numbers can be relied on only until the next cut.
 */
#include "editor/Document.h"

#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "tiles/MergeProgress.h"
#include "tiles/TileTestMaps.h"

#include "support/OpenMap.h"
#include "support/TempFolder.h"
#include "support/ViewSettingChanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace quarvel {
namespace {

using test::MapOfTiles;
using test::TileContent;

using test::TempFolder;

PaletteColors DistinctPalette() {
    PaletteColors palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return palette;
}

// Everything a step may change or must leave alone.
struct Snapshot {
    EditingState State;
    int32_t PenColor = 0;
    ViewSettings Settings;
    ViewPictures Pictures;
    int32_t SheetWidth = 0;

    // Copies everything by value: the document draws into its own pictures, so a reference would
    // follow the very changes the snapshot is compared with.
    explicit Snapshot(const Document& document)
        : State(document.State()), PenColor(document.PenColor()), Settings(document.Settings()),
          Pictures(document.Pictures()) {}
};

bool SamePicture(const TIndexedImage& a, const TIndexedImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Palette() != b.Palette())
        return false;
    return test::PictureBytes(a) == test::PictureBytes(b);
}

// Goes on after a mismatch, so one run lists all compared fields that differ. The pen, the tile
// capacity and the two selections are included: an undo has to bring back more than pixels.
void ExpectSame(const Snapshot& expected, const Document& document, const std::string& when) {
    const EditingState& s = document.State();
    const EditingState& e = expected.State;
    EXPECT_EQ(s.TileSize, e.TileSize) << when;
    EXPECT_EQ(s.TileMap, e.TileMap) << when;
    EXPECT_EQ(s.MapTilesX, e.MapTilesX) << when;
    EXPECT_EQ(s.MapTilesY, e.MapTilesY) << when;
    EXPECT_EQ(s.Tiles, e.Tiles) << when;
    EXPECT_EQ(s.TileCount, e.TileCount) << when;
    EXPECT_EQ(s.TileCapacity, e.TileCapacity) << when;
    EXPECT_EQ(s.TileA, e.TileA) << when;
    EXPECT_EQ(s.TileB, e.TileB) << when;
    EXPECT_EQ(document.PenColor(), expected.PenColor) << when;
    EXPECT_EQ(document.Settings().MapZoom, expected.Settings.MapZoom) << when;
    EXPECT_EQ(document.Settings().TilesetZoom, expected.Settings.TilesetZoom) << when;
    const ViewPictures& p = document.Pictures();
    EXPECT_TRUE(SamePicture(p.ImageMap, expected.Pictures.ImageMap)) << when << ": map";
    EXPECT_TRUE(SamePicture(p.ImageTileset, expected.Pictures.ImageTileset)) << when << ": sheet";
    EXPECT_TRUE(SamePicture(p.ImageTileA, expected.Pictures.ImageTileA)) << when << ": close-up A";
    EXPECT_TRUE(SamePicture(p.ImageTileB, expected.Pictures.ImageTileB)) << when << ": close-up B";
}

// A 16-pixel map of 4 x 3 cells with a strip of 5 pixels at the right:
//   1 1 2 3
//   1 4 2 5
//   6 1 1 7
// so tile 0 is content 1 (5 uses), tile 1 content 2 (2 uses), then 3, 4, 5, 6, 7.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        TIndexedImage map = MapOfTiles(16, 4, 3, {1, 1, 2, 3, 1, 4, 2, 5, 6, 1, 1, 7}, 5, 0, 9);
        map.WritePalette(DistinctPalette());
        path = folder.File("map.bmp");
        ViewSettings settings;
        settings.Sheet.PanelWidth = 1298;
        settings.Sheet.PanelHeight = 341;
        document.SetViewSettings(settings);
        test::OpenMap(document, map, path, 16);
    }

    // A paint stroke on close-up A from (x0, y0) to (x1, y1) in close-up pixels.
    void Stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CloseUp side = CloseUp::A) {
        document.BeginStroke(side, {true, false}, x0, y0);
        document.MoveStroke({true, false}, x1, y1);
        document.EndStroke();
    }

    TempFolder folder;
    std::string path;
    Document document;
};

// Command has to add exactly one step, and StepName is the name that step must have in the
// history. Name becomes part of the test's name, so it has to be unique and made of plain letters
// and digits.
struct RoundTrip {
    const char* Name;
    const char* StepName;
    std::function<void(Document&)> Command;
};

class DocumentRoundTrip : public DocumentTest, public ::testing::WithParamInterface<RoundTrip> {};

// Undo gives back the pictures byte for byte and the same state; redo gives
// back the state after the command, again byte for byte.
TEST_P(DocumentRoundTrip, UndoAndRedoGiveBackBothStatesExactly) {
    const RoundTrip& c = GetParam();
    document.SelectAtMap({true, false}, 2 * 16 * 2, 0);  // A = tile 1 (content 2)
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);  // B = tile 2 (content 3)
    // Every tile has colour 7 at pixel (12, 13): pick it up as the pen.
    document.BeginStroke(CloseUp::B, {false, true}, 12 * 16 + 8, 13 * 16 + 8);
    document.EndStroke();
    // The case that merges two tiles paints with this colour, so the pen has to be right before
    // the command runs. The selections and the pick must not have recorded a step either.
    ASSERT_EQ(document.PenColor(), 7);
    ASSERT_FALSE(document.CanUndo());
    const Snapshot before(document);

    c.Command(document);
    const Snapshot after(document);
    // Without a real change the comparisons after undo and redo would hold trivially. The tile
    // size counts on its own, because a new size cuts the same picture differently and leaves its
    // pixels alone.
    EXPECT_TRUE(after.State.TileSize != before.State.TileSize ||
                !SamePicture(after.Pictures.ImageMap, before.Pictures.ImageMap))
        << "the command changed nothing to undo";
    ASSERT_TRUE(document.CanUndo());
    EXPECT_EQ(document.UndoName(), c.StepName);
    EXPECT_EQ(document.History().UndoCount(), 1u);

    // Undo runs once before and once after a redo: the second one shows that redoing left a step
    // that can be undone again with nothing lost.
    ASSERT_TRUE(document.Undo());
    ExpectSame(before, document, "after undo");
    EXPECT_EQ(document.RedoName(), c.StepName);
    ASSERT_TRUE(document.Redo());
    ExpectSame(after, document, "after redo");
    ASSERT_TRUE(document.Undo());
    ExpectSame(before, document, "after a second undo");
}

// The expected names rest on the selections the test makes, A = 1 and B = 2, so BWithA reads
// "Replace 2 by 1". The plan is made for 4 tiles out of 7, which takes the 3 merges in its name.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, DocumentRoundTrip,
    ::testing::Values(
        RoundTrip{"ReplaceBWithA", "Replace 2 by 1", [](Document& d) { d.Replace(ReplaceDirection::BWithA); }},
        RoundTrip{"ReplaceAWithB", "Replace 1 by 2", [](Document& d) { d.Replace(ReplaceDirection::AWithB); }},
        RoundTrip{"PaintStroke", "Paint tile 1",
                  [](Document& d) {
                      d.BeginStroke(CloseUp::A, {true, false}, 0, 0);
                      d.MoveStroke({true, false}, 255, 100);
                      d.EndStroke();
                  }},
        // Tiles 3 and 7 differ only in their first pixel (3 against 7):
        // painting it 7 makes them one tile, so the numbering changes and
        // undo must bring both back.
        RoundTrip{"StrokeThatMergesTwoTiles", "Paint tile 2",
                  [](Document& d) {
                      d.BeginStroke(CloseUp::B, {true, false}, 8, 8);
                      d.EndStroke();
                  }},
        RoundTrip{"TileSize", "Tile size 8x8", [](Document& d) { d.ChangeTileSize(8); }},
        RoundTrip{"RewriteGrid", "Merge",
                  [](Document& d) {
                      // Works on a copy of the grid and points the cells of tiles 1 and 2 to tile
                      // 0, so the first row goes from 0 0 1 2 to 0 0 0 0.
                      std::vector<uint16_t> grid = d.State().TileMap;
                      for (uint16_t& entry : grid)
                          entry = entry == 1 || entry == 2 ? 0 : entry;
                      d.RewriteGrid("Merge", grid, 0);
                  }},
        RoundTrip{"MergeTiles", "Merge 2 into 1", [](Document& d) { d.MergeTiles(2, 1); }},
        RoundTrip{"ApplyPlan", "Apply plan (3 merges)",
                  [](Document& d) { d.ApplyPlan(PlanMerges(d.MakeCatalog(), 4)); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentTest, AStrokeThatMakesTwoTilesEqualMergesThemAndUndoSeparatesThem) {
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);  // B = tile 2 (content 3)
    // The right button picks the colour under it, 7 at the centre of pixel (12, 13). The left
    // press at (8, 8) then puts it into pixel (0, 0) of content 3, which makes it equal to content
    // 7, so the 7 tiles become 6 at the end of the stroke.
    document.BeginStroke(CloseUp::B, {false, true}, 12 * 16 + 8, 13 * 16 + 8);
    document.EndStroke();
    document.BeginStroke(CloseUp::B, {true, false}, 8, 8);
    document.EndStroke();
    EXPECT_EQ(document.State().TileCount, 6);
    document.Undo();
    EXPECT_EQ(document.State().TileCount, 7);
}

TEST_F(DocumentTest, SelectionsAndViewSettingsAreNoStepsAndKeepWhatCanBeRedone) {
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    document.Replace(ReplaceDirection::BWithA);
    // Leaves one step to redo. A command that recorded a step of its own would raise the undo
    // count above 0 and take this redo away, so both are checked at the end.
    document.Undo();
    document.SelectAtMap({true, true}, 0, 0);
    document.SelectAtSheet({true, false}, 40, 0);
    test::SetMapZoom(document, 3);
    test::SetTilesetZoom(document, 4);
    test::SetCursorColors(document, 0x123456, 0x654321);
    document.BeginStroke(CloseUp::A, {false, true}, 0, 0);  // a pick changes no pixel
    document.EndStroke();
    EXPECT_EQ(document.History().UndoCount(), 0u);
    EXPECT_EQ(document.RedoName(), "Replace 2 by 0");
}

// The sheet place of a tile is where the pointer finds that tile again, on a
// wide sheet of one row and on a narrow one that wraps its tiles.
TEST_F(DocumentTest, EveryTileIsFoundAgainAtItsPlaceOnTheSheet) {
    bool wrapped = false;
    // Seven tiles of 16 pixels at zoom 4 need 448 pixels, which the wide panel has and the narrow
    // one lacks. The flag wrapped makes sure that a second row really came up.
    for (const int32_t panelWidth : {1298, 120})
        for (const int32_t zoom : {1, 2, 4}) {
            test::ChangeSettings(document, [&](ViewSettings& settings) {
                settings.Sheet.PanelWidth = panelWidth;
                settings.TilesetZoom = zoom;
            });
            const int32_t cell = 16 * zoom;
            for (int32_t tile = 0; tile < document.State().TileCount; ++tile) {
                const std::optional<CellPosition> place = document.SheetPlaceOf(tile);
                ASSERT_TRUE(place) << "tile " << tile;
                // Probes the last column and the first row of the cell, where a wrong rounding
                // would find a neighbour: a tile in column 1 at zoom 2 is looked up at x = 63.
                EXPECT_EQ(document.TileAtSheet(place->Column * cell + cell - 1, place->Row * cell), tile)
                    << "tile " << tile << " at zoom " << zoom << ", panel " << panelWidth;
                wrapped = wrapped || place->Row > 0;
            }
            EXPECT_FALSE(document.SheetPlaceOf(-1));
            EXPECT_FALSE(document.SheetPlaceOf(document.State().TileCount));
        }
    EXPECT_TRUE(wrapped);
}

TEST_F(DocumentTest, AQuickStrokeLeavesNoGapsBetweenFarApartPositions) {
    document.BeginStroke(CloseUp::A, {true, false}, 0, 0);           // pixel (0, 0)
    document.MoveStroke({true, false}, 255, 255);                    // pixel (15, 15)
    document.MoveStroke({true, false}, 255, 0);                      // pixel (15, 0)
    const int32_t pen = document.PenColor();
    // Points straight into the tile storage, so it is read while the stroke is open. The paint is
    // already in the slot by then; the cut at the end may renumber the tiles and rebuild the
    // storage.
    const uint8_t* slot = TileSlot(document.State(), document.State().TileA);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(slot[i * 16 + i], pen) << "diagonal pixel " << i;
        EXPECT_EQ(slot[i * 16 + 15], pen) << "right column pixel " << i;
    }
    // A pixel on neither line keeps its colour.
    EXPECT_NE(slot[10 * 16 + 2], pen);
    document.EndStroke();
}

TEST_F(DocumentTest, LeavingTheCloseUpEndsTheLineSoComingBackDrawsNoChord) {
    document.BeginStroke(CloseUp::A, {true, false}, 0, 0);
    document.MoveStroke({true, false}, 0, 300);  // outside: nothing painted
    document.MoveStroke({true, false}, 255, 255);
    const uint8_t* slot = TileSlot(document.State(), document.State().TileA);
    const uint8_t pen = uint8_t(document.PenColor());
    EXPECT_EQ(slot[15 * 16 + 15], pen);
    // Pixel (8, 8) lies on the straight line from (0, 0) to (15, 15), so a line drawn across the
    // gap would have painted it.
    EXPECT_NE(slot[8 * 16 + 8], pen);
    document.EndStroke();
}

TEST_F(DocumentTest, UndoCrossesATileSizeChangeBackToTheLoadedMap) {
    const Snapshot loaded(document);
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    // Selections are no steps, so undoing stops at the state the replacement started from, with B
    // already selected, and not at the state right after loading.
    const Snapshot selected(document);
    document.Replace(ReplaceDirection::BWithA);
    document.ChangeTileSize(8);
    std::vector<uint16_t> grid = document.State().TileMap;
    grid[0] = 1;
    document.RewriteGrid("Merge", grid);
    EXPECT_EQ(document.History().UndoCount(), 3u);
    document.Undo();
    document.Undo();
    EXPECT_EQ(document.State().TileSize, 16);
    document.Undo();
    ExpectSame(selected, document, "after undoing everything");
    EXPECT_FALSE(document.HasUnexportedChanges());
    (void)loaded;
}

TEST_F(DocumentTest, AReplacementFromAStaleSelectionChangesNoTileAndSelectsTheSurvivor) {
    // Painting content 3 (B) into content 7 (A, the last tile) merges them
    // and leaves A at TileCount.
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    document.SelectAtMap({true, false}, 3 * 16 * 2, 2 * 16 * 2);
    // Content 7 is tile 6, the last. Once the stroke has made content 3 equal to it, 6 tiles with
    // numbers 0 to 5 remain, and the selection A = 6 names none of them.
    const int32_t staleA = document.State().TileA;
    document.BeginStroke(CloseUp::B, {false, true}, 12 * 16 + 8, 13 * 16 + 8);
    document.EndStroke();
    document.BeginStroke(CloseUp::B, {true, false}, 8, 8);  // content 3 becomes 7
    document.EndStroke();
    ASSERT_GE(staleA, document.State().TileCount);
    const Snapshot before(document);
    const size_t steps = document.History().UndoCount();

    // B (the survivor) names a tile: both selections go to it.
    const int32_t survivor = document.State().TileB;
    // A names no cells, so no pixel can change and no step may be recorded; the call just moves
    // both selections to B's tile. Comparing the step count catches an empty step.
    document.Replace(ReplaceDirection::AWithB);
    EXPECT_EQ(document.State().TileA, survivor);
    EXPECT_EQ(document.State().TileB, survivor);
    EXPECT_EQ(document.State().TileMap, before.State.TileMap);
    EXPECT_EQ(document.State().Tiles, before.State.Tiles);
    EXPECT_TRUE(SamePicture(document.Pictures().ImageMap, before.Pictures.ImageMap));
    EXPECT_EQ(document.History().UndoCount(), steps);
}

// Map "X X Y" of 16-pixel tiles, Y being X with pixel (0, 0) changed: tile 0
// is X (2 uses), tile 1 is Y.
class XxyDocument : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> x(256, 1);
        std::vector<uint8_t> y = x;
        y[0] = 2;
        TIndexedImage map;
        map.Resize(48, 16);
        for (int32_t row = 0; row < 16; ++row)
            for (int32_t cell = 0; cell < 3; ++cell)
                std::memcpy(map.PixelRow(row) + cell * 16, (cell < 2 ? x : y).data() + row * 16, 16);
        map.WritePalette(DistinctPalette());
        path = folder.File("xxy.bmp");
        WriteBmpFile(map, path);
        // No tile size is given: the tests count on a new document starting at 16.
        document.Load(path);
        ASSERT_EQ(document.State().TileCount, 2);
    }

    // Takes map pixels, not view positions: the picture is held unzoomed. There is no range check,
    // so x must stay below 48 and y below 16.
    uint8_t MapPixel(int32_t x, int32_t y) const { return document.Pictures().ImageMap.PixelRow(y)[x]; }

    TempFolder folder;
    std::string path;
    Document document;
};

// Close-up pixel (column, row) at the default close-up size of 256 pixels.
constexpr int32_t At(int32_t tilePixel) { return tilePixel * 16 + 5; }

TEST_F(XxyDocument, ReplacingFromATileAPaintMergedAwaySelectsTheSurvivorOnBothSides) {
    document.SelectTiles(1, 0);  // A = Y, B = X
    document.BeginStroke(CloseUp::B, {false, true}, At(0), At(0));  // pick X's pixel
    document.EndStroke();
    // The pen now has X's colour 1, so painting Y's one different pixel makes both tiles equal.
    // The cut leaves tile 0 alone on the map, but A keeps the number 1.
    document.BeginStroke(CloseUp::A, {true, false}, At(0), At(0));  // Y becomes X
    document.EndStroke();
    ASSERT_EQ(document.State().TileCount, 1);
    ASSERT_EQ(document.State().TileA, 1);

    // A stale survivor changes nothing, not even the selections.
    const RedrawResult refused = document.Replace(ReplaceDirection::BWithA);
    // A is the survivor in this direction and names no tile. The text shows it with 0 entries, and
    // B stays at 0.
    EXPECT_EQ(refused.Info.InfoTileA, "Id:1 (0 entries)");
    EXPECT_EQ(document.State().TileB, 0);

    const RedrawResult result = document.Replace(ReplaceDirection::AWithB);
    // In the other direction B survives: all three cells are tile 0, and A moves there. The name
    // of the step to undo is still the paint, so nothing was recorded.
    EXPECT_EQ(result.Info.InfoTileA, "Id:0 (3 entries)");
    EXPECT_EQ(result.Info.InfoTileB, "Id:0 (3 entries)");
    EXPECT_EQ(document.UndoName(), "Paint tile 1");
}

TEST_F(XxyDocument, ASecondButtonDuringAStrokeKeepsItOneStroke) {
    document.SetPenColor(0);
    const size_t steps = document.History().UndoCount();
    EXPECT_FALSE(document.ReleaseStroke({}));  // no stroke: nothing
    document.BeginStroke(CloseUp::A, {true, false}, At(0), At(0));
    document.BeginStroke(CloseUp::A, {true, true}, At(0), At(0));
    // ReleaseStroke takes the buttons that are still down. While one is left the stroke stays
    // open, and the second BeginStroke has joined it instead of starting another.
    EXPECT_FALSE(document.ReleaseStroke({true, false}));  // the left one is still down
    EXPECT_TRUE(document.StrokeOpen());
    document.MoveStroke({true, false}, At(1), At(0));
    document.MoveStroke({true, false}, At(2), At(0));
    ASSERT_TRUE(document.ReleaseStroke({}));
    EXPECT_FALSE(document.StrokeOpen());

    // Cells 0 and 1 are both tile X, so painting one tile shows in both. At(0) to At(2) cover
    // pixels 0 to 2, and pixel 3 keeps colour 1.
    for (int32_t cell : {0, 1}) {
        for (int32_t x : {0, 1, 2})
            EXPECT_EQ(MapPixel(cell * 16 + x, 0), 0) << cell << "/" << x;
        EXPECT_EQ(MapPixel(cell * 16 + 3, 0), 1) << cell;
    }
    EXPECT_EQ(document.History().UndoCount(), steps + 1);
    document.Undo();
    EXPECT_EQ(MapPixel(0, 0), 1);
    EXPECT_EQ(MapPixel(2, 0), 1);
}

TEST_F(DocumentTest, LoadingStartsANewHistoryWithNoChanges) {
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    document.Replace(ReplaceDirection::BWithA);
    EXPECT_TRUE(document.HasUnexportedChanges());
    document.Load(path);
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.CanRedo());
    EXPECT_FALSE(document.HasUnexportedChanges());
}

TEST_F(DocumentTest, ChangesAreUnexportedUntilExportedOrUndoneBackToTheExportedPicture) {
    EXPECT_FALSE(document.HasUnexportedChanges());
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    document.ChangeTileSize(8);  // the picture is the same
    // What counts is the picture, not the number of steps: a new tile size is a step but leaves
    // every pixel as it was.
    EXPECT_FALSE(document.HasUnexportedChanges());
    document.ChangeTileSize(16);
    // The two cuts in between may have moved the selection, so B is chosen afresh; with A equal to
    // B the replacement would change nothing.
    document.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    document.Replace(ReplaceDirection::BWithA);
    EXPECT_TRUE(document.HasUnexportedChanges());
    document.Undo();
    EXPECT_FALSE(document.HasUnexportedChanges());
    document.Redo();
    const std::string exported = folder.File("out.bmp");
    document.Export(exported);
    EXPECT_FALSE(document.HasUnexportedChanges());
    EXPECT_EQ(document.Path(), exported);
    // The export is the new point of comparison, so the same undo that cleared the changes before
    // now creates one.
    document.Undo();
    EXPECT_TRUE(document.HasUnexportedChanges());
}

TEST_F(DocumentTest, AMergeLowersTheCountByOneAndSelectsTheSurvivorOnBothSides) {
    // The merge may renumber tiles, so the survivor is recognised by its pixels and not by the
    // number 1.
    const std::vector<uint8_t> survivor = test::SlotBytes(document.State(), 1);
    document.MergeTiles(4, 1);
    EXPECT_EQ(document.State().TileCount, 6);
    EXPECT_EQ(test::SlotBytes(document.State(), document.State().TileA), survivor);
    EXPECT_EQ(document.State().TileB, document.State().TileA);
    EXPECT_EQ(document.History().UndoCount(), 1u);
}

TEST_F(DocumentTest, MergesThatNameNoTileOrOneTileTwiceChangeNothing) {
    const Snapshot before(document);
    // With 7 tiles the valid numbers are 0 to 6: 7 is one too high, -1 one too low, and 3 into 3
    // names one tile twice. The snapshot is compared after each throw, as a merge must check
    // before it writes.
    for (auto [from, to] : {std::pair{7, 0}, std::pair{0, -1}, std::pair{3, 3}}) {
        EXPECT_THROW(document.MergeTiles(from, to), MergePlanError) << from << " into " << to;
        ExpectSame(before, document, "after a refused merge");
    }
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(DocumentTest, KeptTilesSurviveMergesAndPlansOutliveUndoAndGoWithALoad) {
    const std::vector<uint8_t> keptPixels = test::SlotBytes(document.State(), 4);
    document.SetKept(4, true);
    const Snapshot before(document);
    EXPECT_THROW(document.MergeTiles(4, 1), MergePlanError);
    ExpectSame(before, document, "after a refused merge of a kept tile");

    document.MergeTiles(3, 1);  // renumbers the tiles; tile 4's pixels stay kept
    ASSERT_EQ(document.KeptTiles().size(), 1u);
    EXPECT_EQ(test::SlotBytes(document.State(), document.KeptTiles()[0]), keptPixels);
    // The catalog is made from the current document, so the plan knows the kept tile and may not
    // merge it away, even with 2 tiles as the goal.
    document.ApplyPlan(PlanMerges(document.MakeCatalog(), 2));
    ASSERT_EQ(document.KeptTiles().size(), 1u);
    document.Undo();
    document.Undo();
    EXPECT_TRUE(document.IsKept(4));

    document.SetTransparentEntry(5);
    document.Load(path);
    EXPECT_TRUE(document.KeptTiles().empty());
    EXPECT_EQ(document.TransparentEntry(), -1);
}

TEST_F(DocumentTest, CatalogsOfOneCutShareTheirSeamsWhichAnEditOrAnUndoFindsAgain) {
    // Compares with seams worked out from nothing, by content, so that a reused set which no
    // longer fits the map is noticed. A failed ASSERT leaves only the lambda.
    const auto expectFreshSeams = [&](const TileCatalog& catalog, const char* when) {
        const TileCatalog fresh = MakeTileCatalog(document.State(), document.MapPalette());
        ASSERT_NE(catalog.Seams, nullptr) << when;
        EXPECT_EQ(catalog.Seams->Start, fresh.Seams->Start) << when;
        EXPECT_EQ(catalog.Seams->Entries, fresh.Seams->Entries) << when;
    };
    const TileCatalog first = document.MakeCatalog(DamageMeasure::Shape);
    expectFreshSeams(first, "at first");
    document.SetKept(1, true);
    EXPECT_EQ(document.MakeCatalog(DamageMeasure::Color).Seams, nullptr);
    // Equal pointers: keeping a tile does not cut the map, so the catalog must share the seams
    // made before. The Color measure gets none at all.
    EXPECT_EQ(document.MakeCatalog(DamageMeasure::Shape).Seams, first.Seams);

    document.MergeTiles(3, 1);
    const TileCatalog merged = document.MakeCatalog(DamageMeasure::Shape);
    EXPECT_NE(merged.Seams, first.Seams);
    expectFreshSeams(merged, "after a merge");
    document.Undo();
    expectFreshSeams(document.MakeCatalog(DamageMeasure::Shape), "after the undo");
}

TEST_F(DocumentTest, APlanMadeBeforeTheMapChangedIsRefusedWithNothingChanged) {
    const MergePlan plan = PlanMerges(document.MakeCatalog(), 3);
    document.MergeTiles(1, 0);  // tile numbers and first cells move on
    // Taken after the merge that outdates the plan; the one step left in the history is that
    // merge.
    const Snapshot before(document);
    EXPECT_THROW(document.ApplyPlan(plan), MergePlanError);
    ExpectSame(before, document, "after a refused plan");
    EXPECT_EQ(document.History().UndoCount(), 1u);
}

TEST_F(DocumentTest, AWholePlanIsOneStepThatReachesItsBudget) {
    const MergePlan plan = PlanMerges(document.MakeCatalog(), 2);
    // Checked first, because a plan that stops short of 2 would make the counts below meaningless.
    // From 7 tiles it takes five merges, and a single undo brings all of them back.
    ASSERT_EQ(plan.Reached, 2);
    document.ApplyPlan(plan);
    EXPECT_EQ(document.State().TileCount, 2);
    EXPECT_EQ(document.History().UndoCount(), 1u);
    document.Undo();
    EXPECT_EQ(document.State().TileCount, 7);
}

TEST_F(DocumentTest, SelectingTwoTilesSetsBothAndIgnoresANumberThatNamesNoTile) {
    ASSERT_TRUE(document.SelectTiles(3, 5));
    EXPECT_EQ(document.State().TileA, 3);
    EXPECT_EQ(document.State().TileB, 5);
    EXPECT_FALSE(document.SelectTiles(3, 5));
    // The sides are handled separately: 9 names none of the 7 tiles and leaves A at 3, while B
    // still moves to 2.
    ASSERT_TRUE(document.SelectTiles(9, 2));
    EXPECT_EQ(document.State().TileA, 3);
    EXPECT_EQ(document.State().TileB, 2);
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(DocumentTest, TheTileCountNamesTheBudgetOnlyWhileOneIsSet) {
    EXPECT_EQ(document.Refresh().Info.InfoNotes, "");
    // value() throws on an empty result, so the test also fails if a new budget redraws nothing.
    EXPECT_EQ(test::SetTileBudget(document, 4).value().Info.InfoNotes, "(budget 4)");
    EXPECT_EQ(document.CurrentInfo().InfoNotes, "(budget 4)");
    const StatusInfo merged = document.MergeTiles(2, 1).Info;
    EXPECT_EQ(merged.Info, "6 tiles");
    EXPECT_EQ(merged.InfoNotes, "(budget 4)");
    test::SetTileBudget(document, std::nullopt);
    EXPECT_EQ(document.Refresh().Info.InfoNotes, "");
}

TEST_F(DocumentTest, ThePenTakesAnyOfTheTwoHundredFiftySixEntriesAndNothingElse) {
    document.SetPenColor(255);
    EXPECT_EQ(document.PenColor(), 255);
    // Both neighbours of the range 0 to 255 are refused, and the pen keeps its last valid entry.
    EXPECT_THROW(document.SetPenColor(256), QuarvelError);
    EXPECT_THROW(document.SetPenColor(-1), QuarvelError);
    EXPECT_EQ(document.PenColor(), 255);
}

TEST_F(DocumentTest, TheAssistantsCopiesShowTheMapsOwnColorsWithoutOverlays) {
    TIndexedImage map = MapOfTiles(16, 2, 1, {1, 2});
    PaletteColors palette = DistinctPalette();
    palette[255] = Rgb{255, 255, 255};
    map.WritePalette(palette);
    const std::string source = folder.File("white.bmp");
    WriteBmpFile(map, source);
    document.Load(source);
    // Entry 255 is white in the file but a cursor colour on screen. Without that difference the
    // checks below could not tell which palette was used.
    ASSERT_EQ(document.Pictures().ImageMap.Palette()[255], ColorToRgb(clLime));  // cursors shown

    EXPECT_EQ(document.MapPalette(), palette);
    const TIndexedImage plain = document.PlainMapCopy();
    EXPECT_EQ(plain.Palette(), palette);
    EXPECT_EQ(test::PictureBytes(plain), test::PictureBytes(map));
    const TileCatalog catalog = document.MakeCatalog();
    EXPECT_EQ(catalog.TileCount, 2);
    // Distances are measured between the file's colours, white at 255.
    EXPECT_EQ(catalog.Distances(255, 0), ColorDistanceTable(palette)(255, 0));
    EXPECT_NE(catalog.Distances(255, 0), ColorDistanceTable(document.Pictures().ImageMap.Palette())(255, 0));
}

TEST(DocumentWithoutMap, ExportWritesNoFileAndSaysThereIsNoMap) {
    TempFolder folder;
    Document document;
    const std::string target = folder.File("nothing.bmp");
    // The throw alone is not enough: no empty file may be left at the target.
    EXPECT_THROW(document.Export(target), NoMapError);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(document.HasUnexportedChanges());
}

TEST_F(DocumentTest, ExportKeepsTheMapsOwnColorsInTheReservedEntries) {
    // A map whose pixels use entries 252 to 255, with white at 255.
    TIndexedImage map = MapOfTiles(16, 2, 1, {1, 2});
    PaletteColors palette = DistinctPalette();
    palette[255] = Rgb{255, 255, 255};
    map.WritePalette(palette);
    // Gives row 3 the entries 252, 253, 254 and 255, so that pixels as well as colours of the
    // reserved entries pass through the export.
    for (int32_t x = 0; x < 4; ++x)
        map.PixelRow(3)[x] = uint8_t(252 + x);
    const std::string source = folder.File("white.bmp");
    WriteBmpFile(map, source);
    document.Load(source);
    ASSERT_EQ(document.Pictures().ImageMap.Palette()[255], ColorToRgb(clLime));

    const std::string exported = folder.File("white-out.bmp");
    document.Export(exported);
    const TIndexedImage written = ReadBmpFile(exported);
    EXPECT_EQ(written.Palette(), palette);
    EXPECT_EQ(test::PictureBytes(written), test::PictureBytes(map));
    // The editor still shows the cursor colours.
    EXPECT_EQ(document.Pictures().ImageMap.Palette()[255], ColorToRgb(clLime));
}

TEST_F(DocumentTest, KeepsTwoHundredStrokesOnTheDefaultBudget) {
    for (int32_t i = 0; i < 210; ++i) {
        // For i = 14 the stroke picks column 14 of row 0 and moves, with the left button now held,
        // to column 19 % 16 = 3 of row 4. Pick and paint belong to one stroke.
        document.BeginStroke(CloseUp::A, {false, true}, (i % 16) * 16, 0);  // pick, then paint elsewhere
        document.MoveStroke({true, false}, ((i + 5) % 16) * 16, 64);
        document.EndStroke();
    }
    EXPECT_GE(document.History().UndoCount(), 200u);
    EXPECT_LE(document.History().Bytes(), EditHistory::DefaultMaxBytes);
}

TEST_F(DocumentTest, AFullHistoryDropsItsOldestStepsAndStaysWithinItsBudget) {
    Document small(8 * 1024);
    small.Load(path);
    small.SelectAtMap({false, true}, 3 * 16 * 2, 0);
    const Snapshot start(small);
    size_t steps = 0;
    for (int32_t i = 0; i < 60; ++i) {
        small.BeginStroke(CloseUp::A, {true, false}, (i % 16) * 16, (i / 16) * 16);
        small.EndStroke();
        ++steps;
        EXPECT_LE(small.History().Bytes(), small.History().MaxBytes());
    }
    // The budget has to be small enough for 60 strokes to overflow it, yet some steps must be
    // left, or the loop below would undo nothing.
    EXPECT_LT(small.History().UndoCount(), steps);
    EXPECT_GT(small.History().UndoCount(), 0u);
    while (small.Undo()) {
    }
    // The oldest strokes are gone: the picture cannot go back to the start,
    // but everything kept undoes to a consistent state.
    EXPECT_FALSE(SamePicture(small.Pictures().ImageMap, start.Pictures.ImageMap));
    EXPECT_TRUE(small.HasUnexportedChanges());
}

TEST(EditHistoryBudget, NeverHoldsMoreThanItsBudgetNotEvenForOneHugeStep) {
    EditHistory history(4096);
    EditStep huge;
    // Twice the budget on its own, so dropping older steps cannot make room and the step itself
    // has to go.
    huge.Pool.resize(8192);
    history.Add(std::move(huge));
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.Bytes(), 0u);
    for (int i = 0; i < 10; ++i) {
        EditStep step;
        step.Pool.resize(1000);
        step.Name = std::to_string(i);
        history.Add(std::move(step));
    }
    EXPECT_LE(history.Bytes(), 4096u);
    EXPECT_EQ(history.NextUndo().Name, "9");
    // Four pools of 1000 bytes would fit into 4096, so three steps left means that a step counts
    // for more than its pool. The newest, 7 to 9, stay and the older ones are dropped.
    EXPECT_EQ(history.UndoCount(), 3u);
}

}  // namespace
}  // namespace quarvel
