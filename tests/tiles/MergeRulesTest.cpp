/*
 * Checks the limits a merge plan must respect: locked tiles, the tile budget and the transparent
 * palette entry. The tests cut a map with LoadForMerging, which slices it, sorts the tiles by use
 * and builds the catalog from the given rules, and then pass that catalog to PlanMerges. Kept
 * tiles are therefore named by their numbers after the sort. One test sweeps random maps and also
 * carries out the plan on the pixels; the others use the small hand-made map, whose tiles are
 * known.
 */
#include "tiles/MergeTestMaps.h"

#include "support/NearDuplicateMaps.h"
#include "support/ApplyPlanReference.h"
#include "tiles/MergeApply.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quarvel::test {
namespace {

// Random maps, budgets, kept tiles and transparent entries: whatever the
// plan, no kept tile is merged away, no plan goes below its budget, and after the merges every pixel of the transparent entry
// is where it was and no other pixel became it.
TEST(MergeRules, KeptTilesAndTheTransparentEntryHoldOverRandomMapsAndBudgets) {
    test::Dice dice(20261216);
    for (int32_t round = 0; round < 24; ++round) {
        test::NearMapRecipe recipe;
        recipe.TileSize = 8;
        recipe.Width = recipe.Height = 8 * int32_t(8 + dice.Below(10));
        recipe.Bases = int32_t(3 + dice.Below(12));
        recipe.Distinct = int32_t(recipe.Bases + dice.Below(60));
        recipe.Seed = 100 + uint64_t(round);
        const TIndexedImage map = test::MakeNearMap(recipe);
        // Loaded once without rules only to learn the tile count, which the draw of kept tiles
        // needs. The numbers stay valid for the second load because the options reach only the
        // catalog, not the slicing or sorting.
        LoadedMap plain = LoadForMerging(map, 8);
        const int32_t tiles = plain.State.TileCount;

        CatalogOptions rules;
        rules.Measure = round % 3 == 0 ? DamageMeasure::Color : DamageMeasure::Shape;
        // Taking the entry of the first pixel guarantees that it occurs in the map. Odd rounds use
        // -1 and skip the pixel check at the end.
        rules.Transparent = round % 2 == 0 ? int32_t(map.PixelRow(0)[0]) : -1;
        const int32_t keep = int32_t(dice.Below(uint64_t(std::min(tiles, 6)) + 1));
        for (int32_t i = 0; i < keep; ++i)
            rules.Kept.push_back(int32_t(dice.Below(uint64_t(tiles))));
        LoadedMap loaded = LoadForMerging(map, 8, rules);
        // The draw may pick a tile twice; the set leaves distinct tiles, so its size is the true
        // lower bound for the budget.
        const std::set<int32_t> kept(rules.Kept.begin(), rules.Kept.end());
        const int32_t budget = std::max(int32_t(kept.size()), int32_t(1 + dice.Below(uint64_t(tiles))));
        const int32_t maxPixels = dice.Below(3) == 0 ? int32_t(1 + dice.Below(16)) : 0;
        SCOPED_TRACE("round " + std::to_string(round) + ", budget " + std::to_string(budget));

        const MergePlan plan = PlanMerges(loaded.Catalog, budget, maxPixels);

        for (const MergeStep& step : plan.Steps) {
            EXPECT_EQ(kept.count(step.From), 0u) << "kept tile " << step.From << " merged away";
            EXPECT_TRUE(MayMerge(loaded.Catalog, step.From, step.To));
        }
        for (const MergeCandidate& candidate : FindMergeCandidates(loaded.Catalog, 8))
            EXPECT_EQ(kept.count(candidate.From), 0u);
        // At least, not equal: a plan may stop above its budget.
        EXPECT_GE(plan.Reached, std::min(budget, tiles));
        EXPECT_GE(plan.Reached, int32_t(kept.size()));
        TIndexedImage merged = map;
        reference::ApplyMergePlan(loaded.State, merged, plan);
        if (rules.Transparent < 0)
            continue;
        // Comparing the two conditions catches both a transparent pixel that was lost and one that
        // was gained.
        for (int32_t y = 0; y < map.Height(); ++y)
            for (int32_t x = 0; x < map.Width(); ++x) {
                ASSERT_EQ(map.PixelRow(y)[x] == rules.Transparent, merged.PixelRow(y)[x] == rules.Transparent)
                    << "at " << x << "," << y;
            }
    }
}

TEST(MergeRules, ABudgetBelowTheKeptTilesIsRefusedNamingBothNumbers) {
    CatalogOptions rules;
    rules.Kept = {0, 1, 2};
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, rules);

    // FAIL returns from the test instead of throwing, so the handler below sees only what
    // PlanMerges throws.
    try {
        PlanMerges(loaded.Catalog, 2);
        FAIL() << "a budget of 2 with 3 kept tiles was accepted";
    } catch (const MergePlanError& error) {
        EXPECT_STREQ(error.what(), "The tile budget of 2 is below the 3 kept tiles.");
    }
}

TEST(MergeRules, AKeptTileSurvivesEvenWhereItIsTheCheapestToLose) {
    // On the hand-made map C is A's free twin: without locks it goes first.
    CatalogOptions rules;
    rules.Measure = DamageMeasure::Color;
    rules.Kept = {hand::C};
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, rules);

    const MergePlan plan = PlanMerges(loaded.Catalog, 2);

    // Start with all five tiles and strike out the source of each step; what is left are the tiles
    // the plan keeps. Reaching 2 takes three merges.
    std::set<int32_t> survivors;
    for (int32_t t = 0; t < loaded.Catalog.TileCount; ++t)
        survivors.insert(t);
    for (const MergeStep& step : plan.Steps)
        survivors.erase(step.From);
    EXPECT_EQ(plan.Reached, 2);
    EXPECT_EQ(survivors.count(hand::C), 1u);
}

}  // namespace
}  // namespace quarvel::test
