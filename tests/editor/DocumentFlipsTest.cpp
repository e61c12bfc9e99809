/*
 * Follows flip counting through a Document: in the status texts, in merge plans that mirror the
 * surviving tile, and in undo. Counting flips changes the notes and the plans, while the sheet
 * keeps its byte-exact tiles. Each test opens a small drawn map at 8 pixels; the plan tests build
 * a catalog, plan down to one tile and hand the translated plan back to the document.
 */
#include "editor/Document.h"
#include "support/DrawPicture.h"
#include "support/OpenMap.h"
#include "support/TempFolder.h"
#include "support/ViewSettingChanges.h"
#include "tiles/FlipClasses.h"
#include "tiles/FlipPlans.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

// 4 x 2 cells of 8 pixels: one asymmetric tile in its four orientations,
// twice over.
TIndexedImage FourOrientations() {
    // Bit 0 of `how` mirrors x and bit 1 mirrors y, so the cells of a row are plain, mirrored
    // sideways, upside down, and both. The values 0 to 63 occur once per tile, so no two
    // orientations look alike. `how` ignores y, which makes the second row repeat the first.
    return test::DrawPicture(32, 16, [](int32_t x, int32_t y) {
        const int how = x / 8 % 4;
        const int32_t sx = (how & 1) ? 7 - x % 8 : x % 8;
        const int32_t sy = (how & 2) ? 7 - y % 8 : y % 8;
        return sy * 8 + sx;
    });
}

TEST(DocumentFlips, TheCountShowsTheFlipClassesBesideTheTilesOnlyWhenAsked) {
    const test::TempFolder folder;
    Document document;
    test::OpenMap(document, FourOrientations(), folder.File("flips.bmp"), 8);
    EXPECT_EQ(document.CurrentInfo().Info, "4 tiles");
    EXPECT_EQ(document.CurrentInfo().InfoNotes, "");

    // The setting is followed by a Refresh, whose result carries the new notes. The four tiles are
    // flips of one another, hence "1 with flips".
    document.SetCountFlips(true);
    const StatusInfo counted = document.Refresh().Info;
    EXPECT_EQ(counted.Info, "4 tiles");
    EXPECT_EQ(counted.InfoNotes, "(1 with flips)");
    const StatusInfo budgeted = test::SetTileBudget(document, 2).value().Info;
    EXPECT_EQ(budgeted.Info, "4 tiles");
    EXPECT_EQ(budgeted.InfoNotes, "(1 with flips) (budget 2)");
    // The sheet and the numbering stay those of the byte-exact tiles.
    EXPECT_EQ(document.State().TileCount, 4);

    document.SetCountFlips(false);
    test::SetTileBudget(document, std::nullopt);
    EXPECT_EQ(document.CurrentInfo().Info, "4 tiles");
    EXPECT_EQ(document.CurrentInfo().InfoNotes, "");
}

// 3 x 1 cells of 8 pixels: an asymmetric tile A twice, then A with one pixel
// changed drawn upside down.
TIndexedImage NearMirror() {
    // The third cell shows row 7 - y of A, so its bottom row holds A's top row, and x = 16 there
    // is A's pixel (0, 0). The value 200 lies outside 0 to 63 and cannot match another pixel of A.
    TIndexedImage map = test::DrawPicture(24, 8, [](int32_t x, int32_t y) { return (x < 16 ? y : 7 - y) * 8 + x % 8; });
    map.PixelRow(7)[16] = 200;  // pixel (0, 0) of A before the flip
    return map;
}

std::vector<uint8_t> Pixels(const TIndexedImage& map) {
    return std::vector<uint8_t>(map.Pixels(), map.Pixels() + size_t(map.Width()) * size_t(map.Height()));
}

// NearMirror loaded at 8 pixels with flips counted once.
void LoadNearMirror(Document& document, const test::TempFolder& folder) {
    test::OpenMap(document, NearMirror(), folder.File("near-mirror.bmp"), 8);
    document.SetCountFlips(true);
}

TEST(DocumentFlips, APlanWithFlipsDrawsTheSurvivorMirroredAndUndoesByteForByte) {
    const test::TempFolder folder;
    Document document;
    LoadNearMirror(document, folder);
    const std::vector<uint8_t> before = Pixels(document.PlainMapCopy());

    const TileCatalog catalog = document.MakeCatalog();
    // The changed pixel keeps the two tiles in separate classes even with flips counted, which
    // leaves one merge to plan.
    ASSERT_EQ(catalog.TileCount, 2);
    const MergePlan plan = PlanInStateTiles(catalog, PlanMerges(catalog, 1));
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_EQ(plan.Steps[0].Flip, Orientation::Vertical);
    EXPECT_EQ(plan.Steps[0].Pixels, 1);
    const RedrawResult applied = document.ApplyPlan(plan);
    // A and A upside down: two tiles on the sheet, one with flips.
    EXPECT_EQ(applied.Info.Info, "2 tiles");
    EXPECT_EQ(applied.Info.InfoNotes, "(1 with flips)");
    // Only the third cell may change. At y = 7, x = 0 the formula gives 0 where the map held 200,
    // the one pixel that the step counts.
    std::vector<uint8_t> expected = before;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            expected[size_t(y) * 24 + 16 + size_t(x)] = uint8_t((7 - y) * 8 + x);
    const std::vector<uint8_t> after = Pixels(document.PlainMapCopy());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(document.UndoName(), "Apply plan (1 merge)");

    document.Undo();
    EXPECT_EQ(Pixels(document.PlainMapCopy()), before);
    document.Redo();
    EXPECT_EQ(Pixels(document.PlainMapCopy()), after);

    // The single merge the candidate list offers does the same.
    document.Undo();
    // The undo above restores the starting map, so this merge works on the same tiles as the plan
    // did.
    document.MergeTiles(plan.Steps[0].From, plan.Steps[0].To, Orientation::Vertical);
    EXPECT_EQ(Pixels(document.PlainMapCopy()), after);
    EXPECT_EQ(document.UndoName(), "Merge 1 into 0 flipped vertical");
}

TEST(DocumentFlips, APlanWithFlipsRespectsKeptTilesAndRefusesMergingAClassTwice) {
    const test::TempFolder folder;
    Document document;
    LoadNearMirror(document, folder);
    const TileCatalog catalog = document.MakeCatalog();
    const MergePlan plan = PlanInStateTiles(catalog, PlanMerges(catalog, 1));
    ASSERT_EQ(plan.Steps.size(), 1u);
    // Taken before the keep marks change, so the last check shows that neither the marks nor the
    // two refused plans leave a differently named undo step.
    const std::string last = document.UndoName();

    // The plan was made before its tile was kept, so ApplyPlan has to check the marks as they are
    // now.
    document.SetKept(plan.Steps[0].From, true);
    EXPECT_THROW(document.ApplyPlan(plan), MergePlanError);
    // Released again so that the second refusal can only come from the repeated step, whose tile
    // the first step has already merged away.
    document.SetKept(plan.Steps[0].From, false);
    MergePlan twice = plan;
    twice.Steps.push_back(plan.Steps[0]);
    EXPECT_THROW(document.ApplyPlan(twice), MergePlanError);
    EXPECT_EQ(document.UndoName(), last);
}

}  // namespace
}  // namespace quarvel
