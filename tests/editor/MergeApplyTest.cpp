/*
 * Checks that applying a merge plan to a document gives the same map, cell grid, tile store and
 * selections as replacing tiles one step at a time. PlanMerges turns the catalog of a loaded map
 * and a tile budget into steps, and the plan goes to a document opened on the same map. The
 * listing of cell changes is tested on a small hand-made map. Spoiled plans must be refused with a
 * telling message and leave the document as it was.
 */
#include "tiles/MergeTestMaps.h"

#include "editor/Document.h"
#include "imaging/BmpWriter.h"
#include "support/NearDuplicateMaps.h"
#include "support/OpenMap.h"
#include "support/ReplaceReference.h"
#include "support/TempFolder.h"
#include "tiles/MergeApply.h"
#include "tiles/MergePlan.h"

#include <memory>

#include <gtest/gtest.h>

#include <cstring>

namespace quarvel::test {
namespace {

// The current number of the tile with these pixels.
int32_t NumberOf(const EditingState& state, const uint8_t* pixels) {
    // Slots are compared whole, from 0 up, so the lowest matching number wins. Searching by pixels
    // keeps a step usable even if an earlier replacement renumbered the tiles.
    for (int32_t t = 0; t < state.TileCount; ++t)
        if (std::memcmp(TileSlot(state, t), pixels, size_t(TileBytes(state))) == 0)
            return t;
    return -1;
}

std::vector<uint8_t> PicturePixels(const TIndexedImage& map) {
    // Reads the picture as one run of Width x Height bytes, which relies on rows lying back to
    // back.
    return std::vector<uint8_t>(map.Pixels(), map.Pixels() + size_t(map.Width()) * size_t(map.Height()));
}

// The map opened in a document at its tile size, as the editor opens it.
std::unique_ptr<Document> OpenedInDocument(const LoadedMap& loaded, const test::TempFolder& folder) {
    auto document = std::make_unique<Document>();
    test::OpenMap(*document, loaded.Map, folder.File("map.bmp"), loaded.State.TileSize);
    return document;
}

struct ApplyCase {
    const char* Name;
    int32_t TileSize;
    int32_t Budget;
    uint64_t Seed;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.Name; }

class ApplyAgainstReplacements : public ::testing::TestWithParam<ApplyCase> {};

// Each step through ">" with the survivor as A and the merged tile as B,
// finding both by their pixels, as a user would click them.
TEST_P(ApplyAgainstReplacements, GivesTheMapAndStateThatReplacingStepByStepGives) {
    const ApplyCase& c = GetParam();
    test::NearMapRecipe recipe;
    recipe.TileSize = c.TileSize;
    // With 8 pixel tiles the map is 165 x 99 pixels: 20 x 12 whole cells, then 5 columns and 3
    // rows too narrow for another cell.
    recipe.Width = 20 * c.TileSize + 5;  // edge strips stay as they are
    recipe.Height = 12 * c.TileSize + 3;
    recipe.Bases = 8;
    recipe.Distinct = 80;
    recipe.Seed = c.Seed;
    const LoadedMap loaded = LoadForMerging(test::MakeNearMap(recipe), c.TileSize);
    const MergePlan plan = PlanMerges(loaded.Catalog, c.Budget);
    // With no steps both sides would just be the loaded map and the comparison would prove
    // nothing.
    ASSERT_FALSE(plan.Steps.empty());

    EditingState byHand = loaded.State;
    TIndexedImage byHandMap = loaded.Map;
    for (const MergeStep& step : plan.Steps) {
        // Step numbers refer to the catalog of the first cut, so the pixels come from there and
        // are looked up in the state as it stands now. A result of -1 ends the test before the
        // replacement could use it.
        byHand.TileA = NumberOf(byHand, loaded.Catalog.Tile(step.To));
        byHand.TileB = NumberOf(byHand, loaded.Catalog.Tile(step.From));
        ASSERT_GE(byHand.TileA, 0);
        ASSERT_GE(byHand.TileB, 0);
        reference::ReplaceTile(byHand, byHandMap, ReplaceDirection::BWithA);
    }

    test::TempFolder folder;
    const std::unique_ptr<Document> document = OpenedInDocument(loaded, folder);
    document->ApplyPlan(plan);
    const EditingState& state = document->State();

    EXPECT_EQ(PicturePixels(document->Pictures().ImageMap), PicturePixels(byHandMap));
    EXPECT_EQ(state.TileMap, byHand.TileMap);
    EXPECT_EQ(state.TileCount, byHand.TileCount);
    EXPECT_EQ(state.TileCount, plan.Reached);
    EXPECT_EQ(state.Tiles, byHand.Tiles);
    EXPECT_EQ(state.TileA, byHand.TileA);
    EXPECT_EQ(state.TileB, byHand.TileB);
    // However many steps the plan has, they form one undo entry.
    EXPECT_EQ(document->History().UndoCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Maps, ApplyAgainstReplacements,
                         ::testing::Values(ApplyCase{"Size8ToTen", 8, 10, 51}, ApplyCase{"Size8ToOne", 8, 1, 52},
                                           ApplyCase{"Size16ToTwenty", 16, 20, 53}),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.Name); });

TEST(MergeApply, ListsTheCellsItRewritesWithoutChangingAnything) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);
    const MergePlan plan = PlanMerges(loaded.Catalog, 3);

    const std::vector<CellChange> changes = PlanCellChanges(loaded.State, plan);

    // Budget 3 of A E B C D: C and B go into A (cells 3 and 4).
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Cell, 3);
    EXPECT_EQ(changes[0].Before, hand::B);
    EXPECT_EQ(changes[0].After, hand::A);
    EXPECT_EQ(changes[1].Cell, 4);
    EXPECT_EQ(changes[1].Before, hand::C);
    EXPECT_EQ(changes[1].After, hand::A);
}

struct MismatchCase {
    const char* Name;
    std::function<void(MergePlan&)> Spoil;
    const char* Message;
};

void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.Name; }

class PlanThatDoesNotFit : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(PlanThatDoesNotFit, IsRefusedWithTheReasonAndChangesNothing) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);
    MergePlan plan = PlanMerges(loaded.Catalog, 3);
    GetParam().Spoil(plan);
    test::TempFolder folder;
    const std::unique_ptr<Document> document = OpenedInDocument(loaded, folder);

    // A catch block rather than EXPECT_THROW, since the message is checked too. An exception of
    // another type escapes and fails the test.
    try {
        document->ApplyPlan(plan);
        ADD_FAILURE() << "the plan was applied";
    } catch (const MergePlanError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().Message), std::string::npos) << error.what();
    }
    // Some cases spoil the second step and leave the first one valid, so a document that checked
    // each step only while applying it would already have rewritten cells here.
    EXPECT_EQ(document->State().TileMap, loaded.State.TileMap);
    EXPECT_EQ(PicturePixels(document->Pictures().ImageMap), PicturePixels(loaded.Map));
    EXPECT_FALSE(document->CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanThatDoesNotFit,
    ::testing::Values(
        MismatchCase{"OtherTileSize", [](MergePlan& p) { p.TileSize = 16; }, "16x16 tiles"},
        MismatchCase{"NoSuchTile", [](MergePlan& p) { p.Steps[0].From = 9; }, "names tile 9"},
        MismatchCase{"NegativeTile", [](MergePlan& p) { p.Steps[1].To = -1; }, "names tile -1"},
        MismatchCase{"OtherFirstCell", [](MergePlan& p) { p.Steps[0].FromCell = {0, 0}; }, "another map"},
        MismatchCase{"SurvivorMergedToo",
                     [](MergePlan& p) {
                         // Step 0 keeps this tile, and step 1 now merges it into E. The cells
                         // change along with the numbers, so that the refusal comes from the chain
                         // and not from a cell that holds another tile.
                         p.Steps[1].From = p.Steps[0].To;
                         p.Steps[1].FromCell = p.Steps[0].ToCell;
                         p.Steps[1].To = hand::E;
                         p.Steps[1].ToCell = {2, 1};
                     },
                     "merges away itself"},
        MismatchCase{"SameTileTwice", [](MergePlan& p) { p.Steps[1] = p.Steps[0]; }, "a second time"}),
    [](const ::testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
