#include "tiles/MergeTestMaps.h"

#include "support/ArtMaps.h"
#include "support/MergeReferences.h"
#include "support/NearDuplicateMaps.h"
#include "tiles/FlipClasses.h"
#include "tiles/FlipPlans.h"
#include "tiles/MergeApply.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SurvivorSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quarvel::test {
namespace {

// Draws every cell of `map` in an orientation of its own, chosen by `seed`,
// so that tiles come back as mirrors of each other.
TIndexedImage MirrorCells(TIndexedImage map, int32_t size, uint64_t seed) {
    Dice dice(seed);
    std::vector<uint8_t> tile(size_t(size) * size_t(size)), drawn(tile.size());
    for (int32_t cy = 0; cy + size <= map.Height(); cy += size)
        for (int32_t cx = 0; cx + size <= map.Width(); cx += size) {
            const Orientation how = Orientation(dice.Below(4));
            for (int32_t y = 0; y < size; ++y)
                std::memcpy(&tile[size_t(y) * size_t(size)], map.PixelRow(cy + y) + cx, size_t(size));
            OrientTile(tile.data(), size, how, drawn.data());
            for (int32_t y = 0; y < size; ++y)
                std::memcpy(map.PixelRow(cy + y) + cx, &drawn[size_t(y) * size_t(size)], size_t(size));
        }
    return map;
}

CatalogOptions WithFlips(DamageMeasure measure = DamageMeasure::Shape) {
    CatalogOptions options;
    options.Measure = measure;
    options.Flips = true;
    return options;
}

// The map with `plan` (in the state's numbers) applied: every changed cell
// drawn anew.
TIndexedImage Applied(const LoadedMap& loaded, const MergePlan& plan) {
    TIndexedImage map = loaded.Map;
    const int32_t size = loaded.State.TileSize;
    std::vector<uint8_t> drawn(size_t(size) * size_t(size));
    for (const CellChange& change : PlanCellChanges(loaded.State, plan)) {
        OrientTile(TileSlot(loaded.State, change.After), size, change.Flip, drawn.data());
        const int32_t cx = change.Cell % loaded.State.MapTilesX * size;
        const int32_t cy = change.Cell / loaded.State.MapTilesX * size;
        for (int32_t y = 0; y < size; ++y)
            std::memcpy(map.PixelRow(cy + y) + cx, &drawn[size_t(y) * size_t(size)], size_t(size));
    }
    return map;
}

int32_t FlipClassCount(const TIndexedImage& map, int32_t size) {
    const LoadedMap loaded = LoadForMerging(map, size);
    return FindFlipClasses(loaded.State).Count;
}

TEST(FlipMerges, AMapOfMirroredCopiesReachesItsClassCountWithoutDamage) {
    // Twelve tiles, each drawn in random orientations: without flips up to
    // four times as many tiles, with them twelve classes and nothing to pay.
    const LoadedMap loaded = LoadForMerging(MirrorCells(SquareNearMap(8, 12, 12, 12, 5), 8, 6), 8, WithFlips());
    const LoadedMap plain = LoadForMerging(loaded.Map, 8);
    ASSERT_EQ(loaded.Catalog.TileCount, 12);
    ASSERT_GT(plain.Catalog.TileCount, 30);

    const MergePlan withFlips = PlanInStateTiles(loaded.Catalog, PlanMerges(loaded.Catalog, 12));
    EXPECT_TRUE(withFlips.Steps.empty());
    EXPECT_EQ(withFlips.Reached, 12);
    EXPECT_EQ(withFlips.TotalDamage, 0);
    // Without flips the same budget costs real damage.
    EXPECT_GT(PlanMerges(plain.Catalog, 12).TotalDamage, 0);
}

TEST(FlipMerges, AMergeIntoAMirroredSurvivorPricesAndDrawsTheSurvivorFlipped) {
    // Two tiles: A, and B = A mirrored left to right with one pixel changed.
    // Cell layout: A A B, so B merges into A flipped horizontally, and its
    // cell then shows A mirrored, one pixel away from what it was.
    Dice dice(3);
    std::vector<uint8_t> colors;
    const Tile a = MakeBase(8, dice, colors);
    Tile b(a.size());
    OrientTile(a.data(), 8, Orientation::Horizontal, b.data());
    b[9] = b[9] == colors[0] ? colors[1] : colors[0];
    TIndexedImage map;
    map.Resize(24, 8);
    map.WritePalette(NearMapPalette());
    for (int32_t cell = 0; cell < 3; ++cell)
        for (int32_t y = 0; y < 8; ++y)
            std::memcpy(map.PixelRow(y) + cell * 8, (cell < 2 ? a : b).data() + y * 8, 8);
    const LoadedMap loaded = LoadForMerging(map, 8, WithFlips(DamageMeasure::Color));
    const LoadedMap plain = LoadForMerging(map, 8, ColorOnly());
    ASSERT_EQ(loaded.Catalog.TileCount, 2);

    const MergePlan plan = PlanInStateTiles(loaded.Catalog, PlanMerges(loaded.Catalog, 1));
    ASSERT_EQ(plan.Steps.size(), 1u);
    const MergeStep& step = plan.Steps[0];
    EXPECT_EQ(step.From, 1);
    EXPECT_EQ(step.To, 0);
    EXPECT_EQ(step.Flip, Orientation::Horizontal);
    EXPECT_EQ(step.Pixels, 1);
    EXPECT_LT(step.Damage, MergeDamage(plain.Catalog, 1, 0));
    EXPECT_EQ(step.Damage, MergeDamageAs(loaded.Catalog, 1, 0, Orientation::Horizontal));

    const std::vector<CellChange> changes = PlanCellChanges(loaded.State, plan);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Cell, 2);
    EXPECT_EQ(changes[0].Flip, Orientation::Horizontal);
    const TIndexedImage after = Applied(loaded, plan);
    Tile mirrored(64);
    OrientTile(a.data(), 8, Orientation::Horizontal, mirrored.data());
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(after.PixelRow(y) + 16, mirrored.data() + y * 8, 8)) << "row " << y;
    EXPECT_EQ(FlipClassCount(after, 8), 1);

    // The candidate list offers the same merge, named and flipped alike.
    const std::vector<MergeCandidate> candidates = FindMergeCandidates(loaded.Catalog, 8);
    ASSERT_EQ(candidates.size(), 1u);
    const MergeCandidate named = CandidateInStateTiles(loaded.Catalog, candidates[0]);
    EXPECT_EQ(named.From, 1);
    EXPECT_EQ(named.To, 0);
    EXPECT_EQ(named.Flip, Orientation::Horizontal);
    EXPECT_EQ(named.Pixels, 1);
    EXPECT_EQ(named.Damage, step.Damage);
}

TEST(FlipMerges, CellsThatDrawTheMergedClassMirroredDrawTheSurvivorMirroredAlike) {
    // A map of mirrored near-duplicates: after any plan with flips, every
    // changed cell shows its survivor's class, the class count is at most
    // the budget, and the plan's damage is what the merges cost on the map.
    const LoadedMap loaded = LoadForMerging(MirrorCells(SquareNearMap(8, 10, 6, 40, 8), 8, 9), 8, WithFlips());
    for (int32_t budget : {4, 10, 20}) {
        const MergePlan plan = PlanInStateTiles(loaded.Catalog, PlanMerges(loaded.Catalog, budget));
        EXPECT_TRUE(plan.Flips);
        EXPECT_EQ(plan.Reached, budget);
        const TIndexedImage after = Applied(loaded, plan);
        EXPECT_LE(FlipClassCount(after, 8), budget) << "budget " << budget;
        int64_t total = 0;
        for (const MergeStep& step : plan.Steps) {
            const CatalogMerge merge = StepInCatalog(loaded.Catalog, step);
            EXPECT_EQ(step.Damage, MergeDamageAs(loaded.Catalog, merge.From, merge.To, merge.How));
            total += step.Damage;
        }
        EXPECT_EQ(total, plan.TotalDamage);
    }
}

TEST(FlipMerges, SeamsAreSeenInTheRepresentativesFrame) {
    // The seam context of a class gathered from mirrored cells equals the one
    // of the same map with those cells drawn as the representative: pricing
    // a merge does not depend on how the cells are mirrored.
    const TIndexedImage map = SquareNearMap(8, 8, 4, 20, 12);
    const LoadedMap asIs = LoadForMerging(map, 8, WithFlips());
    // Mirror the whole picture left to right: every cell mirrored, and so are
    // its neighbours' places.
    TIndexedImage mirroredMap = map;
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x)
            mirroredMap.PixelRow(y)[x] = map.PixelRow(y)[map.Width() - 1 - x];
    const LoadedMap mirrored = LoadForMerging(mirroredMap, 8, WithFlips());
    ASSERT_EQ(asIs.Catalog.TileCount, mirrored.Catalog.TileCount);
    // Classes pair up by their pixels up to a flip; compare the prices of all pairs.
    const auto classOf = [](const LoadedMap& loaded, const uint8_t* pixels) {
        for (int32_t c = 0; c < loaded.Catalog.TileCount; ++c)
            for (int32_t how = 0; how < 4; ++how)
                if (std::memcmp(loaded.Catalog.Tile(c, Orientation(how)), pixels, 64) == 0)
                    return c;
        return -1;
    };
    int32_t compared = 0;
    for (int32_t t = 0; t < asIs.Catalog.TileCount; ++t)
        for (int32_t s = 0; s < asIs.Catalog.TileCount; ++s) {
            const int32_t mt = classOf(mirrored, asIs.Catalog.Tile(t));
            const int32_t ms = classOf(mirrored, asIs.Catalog.Tile(s));
            ASSERT_GE(mt, 0);
            ASSERT_GE(ms, 0);
            if (t != s) {
                EXPECT_EQ(MergeDamage(asIs.Catalog, t, s), MergeDamage(mirrored.Catalog, mt, ms)) << t << " " << s;
                ++compared;
            }
        }
    EXPECT_GT(compared, 100);
}

class FlipPlanAgainstPam : public ::testing::TestWithParam<PamCase> {};

TEST_P(FlipPlanAgainstPam, IsWithinThreePercentOfWeightedKMedoidsOverTheBestOrientations) {
    const PamCase& c = GetParam();
    const LoadedMap loaded = LoadForMerging(
        MirrorCells(SquareNearMap(c.TileSize, 24, 30, 300, c.Seed, c.TileSize == 8 ? 12 : 40), c.TileSize, c.Seed + 100),
        c.TileSize, WithFlips());
    ASSERT_GT(loaded.Catalog.TileCount, 150);

    const MergePlan plan = PlanMerges(loaded.Catalog, c.Budget);

    EXPECT_EQ(plan.Reached, c.Budget);
    std::vector<bool> isSurvivor(size_t(loaded.Catalog.TileCount), true);
    for (const MergeStep& step : plan.Steps)
        isSurvivor[size_t(step.From)] = false;
    // Each merged tile goes to a survivor near enough that sending every
    // tile to its nearest instead would save less than 1%.
    int64_t nearestTotal = 0;
    for (const MergeStep& step : plan.Steps) {
        EXPECT_TRUE(isSurvivor[size_t(step.To)]);
        EXPECT_EQ(step.Damage, MergeDamage(loaded.Catalog, step.From, step.To));
        nearestTotal +=
            MergeDamage(loaded.Catalog, step.From, reference::NearestSurvivor(loaded.Catalog, isSurvivor, step.From, 0));
    }
    EXPECT_LE(double(plan.TotalDamage), 1.01 * double(nearestTotal));
    const int64_t pam = reference::PamDamage(loaded.Catalog, c.Budget);
    EXPECT_LE(double(plan.TotalDamage), 1.03 * double(pam)) << "plan " << plan.TotalDamage << ", PAM " << pam;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, FlipPlanAgainstPam,
    ::testing::Values(PamCase{"Size8Budget20", 8, 20, 31}, PamCase{"Size8Budget60", 8, 60, 32},
                      PamCase{"Size8Budget120", 8, 120, 33}, PamCase{"Size16Budget40", 16, 40, 34}),
    [](const ::testing::TestParamInfo<PamCase>& info) { return std::string(info.param.Name); });

TEST(FlipMerges, APlanWithFlipsNeverNeedsMoreDamageThanWithoutAtTheSameBudget) {
    // Random maps, some with mirrored cells, some without any: at every
    // budget the plan with flips costs at most what the plan without costs.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TIndexedImage map = SquareNearMap(8, 10, 4 + int32_t(seed % 5), 40 + int32_t(seed * 3), seed);
        if (seed % 2 == 0)
            map = MirrorCells(map, 8, seed * 7);
        for (DamageMeasure measure : {DamageMeasure::Shape, DamageMeasure::Color}) {
            CatalogOptions plainOptions;
            plainOptions.Measure = measure;
            const LoadedMap plain = LoadForMerging(map, 8, plainOptions);
            const LoadedMap flips = LoadForMerging(map, 8, WithFlips(measure));
            for (int32_t budget : {2, 5, 10, 20, 30}) {
                const int64_t without = PlanMerges(plain.Catalog, budget).TotalDamage;
                const int64_t with = PlanMerges(flips.Catalog, budget).TotalDamage;
                EXPECT_LE(with, without) << "seed " << seed << " budget " << budget << " measure "
                                         << MeasureName(measure);
            }
        }
    }
}

TEST(FlipMerges, EachTilesNearestNameEveryOtherTileOnce) {
    // Thousands of near variants: the splits meet most pairs again and
    // again, after one of the two lists may have let the other tile go.
    const LoadedMap loaded = LoadForMerging(SquareNearMap(8, 60, 60, 3000, 43), 8, WithFlips());
    ASSERT_GT(loaded.Catalog.TileCount, 2500);
    const planning::Pivots pivots(loaded.Catalog);
    const planning::NeighbourLists lists =
        planning::FindNearestTiles(loaded.Catalog, pivots.Summaries(), planning::NearestCount, {});
    size_t entries = 0;
    for (int32_t t = 0; t < loaded.Catalog.TileCount; ++t) {
        std::set<int32_t> named;
        for (size_t e = lists.First(t); e < lists.End(t); ++e) {
            EXPECT_NE(lists.Tile(e), t);
            EXPECT_TRUE(named.insert(lists.Tile(e)).second) << "tile " << t << " names " << lists.Tile(e) << " twice";
            ++entries;
        }
    }
    EXPECT_GT(entries, size_t(loaded.Catalog.TileCount) * 10);
}

TEST(FlipMerges, ThePairSearchFindsEveryClassPairOnceAtItsFewestPixels) {
    const LoadedMap loaded = LoadForMerging(MirrorCells(SquareNearMap(8, 12, 8, 60, 41), 8, 42), 8, WithFlips());
    for (int32_t maxPixels : {1, 4, 8, 16, 40}) {
        std::map<std::pair<int32_t, int32_t>, int32_t> expected;
        for (int32_t a = 0; a < loaded.Catalog.TileCount; ++a)
            for (int32_t b = a + 1; b < loaded.Catalog.TileCount; ++b) {
                const int32_t pixels = FewestDifferingPixels(loaded.Catalog, a, b);
                if (pixels <= maxPixels)
                    expected[{a, b}] = pixels;
            }
        std::map<std::pair<int32_t, int32_t>, int32_t> found;
        for (const TilePair& pair : FindNearPairs(loaded.Catalog, maxPixels))
            EXPECT_TRUE(found.emplace(std::make_pair(pair.A, pair.B), pair.Pixels).second)
                << pair.A << " " << pair.B << " twice";
        EXPECT_EQ(found, expected) << "max pixels " << maxPixels;
    }
}

// A pixel limit counts the pixels of the nearest orientation, and each class
// goes to its nearest survivor within it: on near-duplicates, where every
// class within the limit is listed, and on textured ground, where each class
// keeps only its nearest few of the hundreds within it.
TEST(FlipMerges, APixelLimitCountsThePixelsOfTheNearestOrientation) {
    struct Case {
        const char* Name;
        TIndexedImage Map;
        int32_t Budget;  // 0: half the classes, which the plan must reach
        int32_t Limit;
    };
    const Case cases[] = {{"near", MirrorCells(SquareNearMap(8, 10, 5, 40, 61), 8, 62), 5, 6},
                          {"town", MirrorCells(artmaps::TownMap(240, 240, 8), 8, 63), 0, 8}};
    for (const Case& c : cases) {
        const LoadedMap loaded = LoadForMerging(c.Map, 8, WithFlips());
        const int32_t budget = c.Budget > 0 ? c.Budget : loaded.Catalog.TileCount / 2;
        const MergePlan plan = PlanMerges(loaded.Catalog, budget, c.Limit);
        ASSERT_FALSE(plan.Steps.empty()) << c.Name;
        if (c.Budget == 0) {
            EXPECT_EQ(plan.Reached, budget) << c.Name;
        }
        std::vector<bool> isSurvivor(size_t(loaded.Catalog.TileCount), true);
        for (const MergeStep& step : plan.Steps)
            isSurvivor[size_t(step.From)] = false;
        for (const MergeStep& step : plan.Steps) {
            EXPECT_LE(FewestDifferingPixels(loaded.Catalog, step.From, step.To), c.Limit) << c.Name;
            EXPECT_EQ(step.To, reference::NearestSurvivor(loaded.Catalog, isSurvivor, step.From, c.Limit)) << c.Name;
        }
    }
}

TEST(FlipMerges, APlanFileStepNamesTheClassesAndOrientationItWasPricedIn) {
    const LoadedMap loaded = LoadForMerging(MirrorCells(SquareNearMap(8, 10, 5, 30, 51), 8, 52), 8, WithFlips());
    const MergePlan plan = PlanInStateTiles(loaded.Catalog, PlanMerges(loaded.Catalog, 6));
    ASSERT_FALSE(plan.Steps.empty());
    for (const MergeStep& step : plan.Steps) {
        // Named by a member of each class other than the representative, the
        // same merge comes out of StepInCatalog.
        const CatalogMerge merge = StepInCatalog(loaded.Catalog, step);
        EXPECT_EQ(loaded.Catalog.StateTile(merge.From), step.From);
        EXPECT_EQ(loaded.Catalog.StateTile(merge.To), step.To);
        EXPECT_EQ(merge.How, step.Flip);
    }
}

}  // namespace
}  // namespace quarvel::test
