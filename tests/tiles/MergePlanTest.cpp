#include "tiles/MergeTestMaps.h"

#include "support/ArtMaps.h"
#include "support/MergeReferences.h"
#include "support/NearDuplicateMaps.h"
#include "support/StopChecks.h"
#include "tiles/MergeCandidates.h"
#include "tiles/MergePlan.h"
#include "tiles/SurvivorSearch.h"
#include "tiles/TileSummaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <set>

namespace quarvel::test {
namespace {

LoadedMap NearMap(int32_t tileSize, int32_t cells, int32_t bases, int32_t distinct, uint64_t seed,
                  int32_t maxChanges = 12) {
    return LoadForMerging(SquareNearMap(tileSize, cells, bases, distinct, seed, maxChanges), tileSize);
}

// What every plan must be: survivors never merged, each merged tile at a
// survivor it may go to, steps cheapest first adding up to the total, the
// count falling by one per step. With a pixel limit each merged tile goes to
// its nearest survivor; without one, to one near enough that sending every
// tile to its nearest instead would save less than 1% of the total (looked
// up only where `nearest` says, each a search over every survivor).
void ExpectSoundPlan(const TileCatalog& catalog, const MergePlan& plan, bool nearest = true) {
    std::vector<bool> isSurvivor(size_t(catalog.TileCount), true);
    for (const MergeStep& step : plan.Steps)
        isSurvivor[size_t(step.From)] = false;
    int64_t total = 0;
    int64_t nearestTotal = 0;
    int32_t tiles = catalog.TileCount;
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const MergeStep& step = plan.Steps[i];
        ASSERT_TRUE(isSurvivor[size_t(step.To)]) << "step " << i << " merges into a merged tile";
        EXPECT_TRUE(MayMerge(catalog, step.From, step.To)) << "step " << i;
        if (nearest) {
            const int32_t to = reference::NearestSurvivor(catalog, isSurvivor, step.From, plan.MaxPixels);
            if (plan.MaxPixels > 0) {
                EXPECT_EQ(step.To, to) << "step " << i;
                EXPECT_LE(step.Pixels, plan.MaxPixels) << "step " << i;
            }
            nearestTotal += MergeDamage(catalog, step.From, to);
        }
        EXPECT_EQ(step.Damage, MergeDamage(catalog, step.From, step.To));
        EXPECT_EQ(step.FromCell, catalog.FirstCell[size_t(step.From)]);
        EXPECT_EQ(step.ToCell, catalog.FirstCell[size_t(step.To)]);
        EXPECT_EQ(step.TilesAfter, --tiles);
        if (i > 0) {
            EXPECT_LE(plan.Steps[i - 1].Damage, step.Damage);
        }
        total += step.Damage;
    }
    EXPECT_EQ(plan.TotalDamage, total);
    if (nearest) {
        EXPECT_LE(double(total), 1.01 * double(nearestTotal)) << "sent to their nearest survivors: " << nearestTotal;
    }
    EXPECT_EQ(plan.Reached, tiles);
}

TEST(MergePlan, OnTheHandMadeMapKeepsTheTwoTilesThatCostMostToLose) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, ColorOnly());

    const MergePlan plan = PlanMerges(loaded.Catalog, 2);

    ExpectSoundPlan(loaded.Catalog, plan);
    EXPECT_EQ(plan.Reached, 2);
    std::set<int32_t> survivors;
    for (const MergeStep& step : plan.Steps)
        survivors.insert(step.To);
    EXPECT_EQ(survivors, (std::set<int32_t>{hand::A}));
    EXPECT_EQ(plan.Steps.front().From, hand::C);  // the free merge comes first
    EXPECT_EQ(plan.TotalDamage, reference::ExhaustiveBestDamage(loaded.Catalog, 2));
}

// A catalog numbered anew prices every merge, with or without flips, as the
// catalog it came from, and keeps each tile's lock, cells and number.
TEST(RenumberedCatalog, PricesEveryMergeAsTheCatalogItCameFrom) {
    const TIndexedImage map = SquareNearMap(8, 10, 5, 50, 31);
    for (const bool flips : {false, true}) {
        CatalogOptions rules;
        rules.Kept = {2, 5};
        rules.Transparent = map.PixelRow(0)[0];
        rules.Flips = flips;
        const TileCatalog catalog = LoadForMerging(map, 8, rules).Catalog;
        const int32_t n = catalog.TileCount;
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(7));

        const TileCatalog renumbered = RenumberedCatalog(catalog, order);

        ASSERT_EQ(renumbered.TileCount, n);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t t = order[size_t(k)];
            EXPECT_EQ(renumbered.Number(k), t);
            EXPECT_EQ(renumbered.IsKept(k), catalog.IsKept(t));
            EXPECT_EQ(renumbered.Uses[size_t(k)], catalog.Uses[size_t(t)]);
            EXPECT_EQ(renumbered.FirstCell[size_t(k)], catalog.FirstCell[size_t(t)]);
            for (int32_t j = 0; j < n; ++j)
                ASSERT_EQ(MergeDamage(renumbered, k, j), MergeDamage(catalog, t, order[size_t(j)]))
                    << (flips ? "with flips, " : "") << "tile " << t << " into " << order[size_t(j)];
        }
        // Numbered anew again, tiles still answer to their first numbers.
        std::vector<int32_t> backwards(order.size());
        std::iota(backwards.rbegin(), backwards.rend(), 0);
        EXPECT_EQ(RenumberedCatalog(renumbered, backwards).Number(0), order.back());
    }
}

// A group's distances, taken many at a time (with wider vectors where the
// processor has them), are each pair's distance to the last bit: the
// nearest lists rank by them.
TEST(TileSummaries, AGroupsDistancesAreEachPairsDistance) {
    for (const int32_t size : {8, 16}) {
        const TileCatalog catalog = NearMap(size, 8, 4, 40, uint64_t(size) + 40).Catalog;
        const planning::TileSummaries summaries(catalog);
        std::vector<int32_t> group(size_t(catalog.TileCount));
        std::iota(group.begin(), group.end(), 0);
        std::shuffle(group.begin(), group.end(), std::mt19937(3));
        std::vector<float> distances(group.size() * group.size());

        summaries.GroupDistances(group.data(), group.size(), distances.data());

        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j)
                ASSERT_EQ(distances[i * group.size() + j], summaries.Distance(group[i], group[j]))
                    << size << " px, tiles " << group[i] << " and " << group[j];
    }
}

// A projection, taken with wider vectors where the processor has them, is
// to the last bit the sum in the order the splits are defined by: eight
// lanes over the vector, then pairwise. Otherwise trees, and so plans, would
// differ from one machine to the next. With flips each tile holds four
// vectors and its drawn one is projected.
TEST(TileSummaries, AProjectionIsTheSameSumOnEveryMachine) {
    for (const bool flips : {false, true}) {
        CatalogOptions rules;
        rules.Flips = flips;
        const TileCatalog catalog = LoadForMerging(SquareNearMap(8, 8, 4, 40, 41), 8, rules).Catalog;
        const planning::TileSummaries summaries(catalog);
        constexpr int32_t Length = planning::TileSummaries::Length;
        std::vector<int32_t> tiles(size_t(catalog.TileCount));
        std::iota(tiles.begin(), tiles.end(), 0);
        std::shuffle(tiles.begin(), tiles.end(), std::mt19937(5));
        float direction[Length];
        for (int32_t k = 0; k < Length; ++k)
            direction[k] = float(k % 7) * 1.25f - 3.5f + float(k) / 64.0f;
        std::vector<float> projected(tiles.size());

        summaries.Project(tiles.data(), tiles.size(), direction, projected.data());

        for (size_t i = 0; i < tiles.size(); ++i) {
            const float* v = summaries.Vector(tiles[i]);
            float lane[8] = {};
            for (int32_t k = 0; k < Length; ++k)
                lane[k % 8] += v[k] * direction[k];
            const float expected = ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
            ASSERT_EQ(projected[i], expected) << (flips ? "with flips, " : "") << "tile " << tiles[i];
        }
    }
}

// Maps of thousands of tiles are planned on a copy numbered for the caches:
// the plan still names the catalog's own tiles and cells, prices each step
// as the catalog does, and keeps the locks.
TEST(MergePlan, OnAMapOfThousandsOfTilesNamesAndPricesTheCatalogsOwnTiles) {
    CatalogOptions rules;
    rules.Kept = {0, 7, 4000};
    const LoadedMap loaded = LoadForMerging(SquareNearMap(8, 70, 250, 4700, 33), 8, rules);
    ASSERT_GE(loaded.Catalog.TileCount, 4096);
    const int32_t budget = loaded.Catalog.TileCount / 3;

    const MergePlan plan = PlanMerges(loaded.Catalog, budget);

    ExpectSoundPlan(loaded.Catalog, plan, false);
    EXPECT_EQ(plan.Reached, budget);
    for (const MergeStep& step : plan.Steps)
        EXPECT_FALSE(loaded.Catalog.IsKept(step.From)) << "kept tile " << step.From << " merged away";
}

TEST(MergePlan, WithABudgetAboveTheTileCountMergesNothing) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, ColorOnly());

    const MergePlan plan = PlanMerges(loaded.Catalog, 5);

    EXPECT_TRUE(plan.Steps.empty());
    EXPECT_EQ(plan.Reached, 5);
    EXPECT_EQ(plan.TotalDamage, 0);
}

class PlanAgainstExhaustive : public ::testing::TestWithParam<uint64_t> {};

TEST_P(PlanAgainstExhaustive, IsWithinThreePercentOfTheBestChoiceAtEveryBudget) {
    const LoadedMap loaded = NearMap(8, 5, 3, 12, GetParam());
    ASSERT_EQ(loaded.Catalog.TileCount, 12);
    for (int32_t budget = 1; budget < 12; ++budget) {
        const MergePlan plan = PlanMerges(loaded.Catalog, budget);
        ExpectSoundPlan(loaded.Catalog, plan);
        EXPECT_EQ(plan.Reached, budget);
        const int64_t best = reference::ExhaustiveBestDamage(loaded.Catalog, budget);
        EXPECT_LE(double(plan.TotalDamage), 1.03 * double(best)) << "budget " << budget;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlanAgainstExhaustive, ::testing::Values(1, 2, 3, 4, 5, 6));

class PlanAgainstPam : public ::testing::TestWithParam<PamCase> {};

TEST_P(PlanAgainstPam, IsWithinThreePercentOfWeightedKMedoids) {
    const PamCase& c = GetParam();
    const LoadedMap loaded = NearMap(c.TileSize, 24, 30, 300, c.Seed, c.TileSize == 8 ? 12 : 40);
    ASSERT_GT(loaded.Catalog.TileCount, 250);

    const MergePlan plan = PlanMerges(loaded.Catalog, c.Budget);

    ExpectSoundPlan(loaded.Catalog, plan);
    EXPECT_EQ(plan.Reached, c.Budget);
    const int64_t pam = reference::PamDamage(loaded.Catalog, c.Budget);
    EXPECT_LE(double(plan.TotalDamage), 1.03 * double(pam)) << "plan " << plan.TotalDamage << ", PAM " << pam;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PlanAgainstPam,
    ::testing::Values(PamCase{"Size8Budget20", 8, 20, 21}, PamCase{"Size8Budget60", 8, 60, 22},
                      PamCase{"Size8Budget120", 8, 120, 23}, PamCase{"Size16Budget40", 16, 40, 24},
                      // Tiny budgets, where most tiles lie far from every survivor.
                      PamCase{"Size8Budget1", 8, 1, 25}, PamCase{"Size8Budget2", 8, 2, 26},
                      PamCase{"Size8Budget3", 8, 3, 27}, PamCase{"Size8Budget4", 8, 4, 28},
                      PamCase{"Size16Budget2", 16, 2, 29}),
    [](const ::testing::TestParamInfo<PamCase>& info) { return std::string(info.param.Name); });

// Drawn maps where the best few survivors lie far from most tiles (a plain
// ground tile that every detail costs something to lose).
TEST(MergePlan, AtTinyBudgetsOnDrawnMapsIsWithinThreePercentOfWeightedKMedoids) {
    const std::pair<const char*, TIndexedImage> maps[] = {{"text", artmaps::TextMap(176, 176, 5)},
                                                          {"town", artmaps::TownMap(176, 176, 6)},
                                                          {"night", artmaps::NightMap(240, 240, 7)}};
    for (const auto& [name, map] : maps) {
        const LoadedMap loaded = LoadForMerging(map, 8);
        ASSERT_GT(loaded.Catalog.TileCount, 256) << name;
        for (int32_t budget = 1; budget <= 4; ++budget) {
            const MergePlan plan = PlanMerges(loaded.Catalog, budget);
            ExpectSoundPlan(loaded.Catalog, plan);
            const int64_t pam = reference::PamDamage(loaded.Catalog, budget);
            EXPECT_LE(double(plan.TotalDamage), 1.03 * double(pam))
                << name << " budget " << budget << ": plan " << plan.TotalDamage << ", PAM " << pam;
        }
    }
}

TEST(MergePlan, LimitedToNearSurvivorsStopsWhereNoMergeIsLeftAndSaysWhere) {
    const LoadedMap loaded = NearMap(8, 16, 12, 120, 31);
    const int32_t limit = 2;

    const MergePlan plan = PlanMerges(loaded.Catalog, 1, limit);

    ExpectSoundPlan(loaded.Catalog, plan);
    EXPECT_GT(plan.Reached, 1);
    EXPECT_LT(plan.Reached, loaded.Catalog.TileCount);
    EXPECT_EQ(plan.MaxPixels, limit);
    for (const MergeStep& step : plan.Steps)
        EXPECT_LE(step.Pixels, limit);
    // No pair within the limit is left between survivors.
    std::vector<bool> isSurvivor(size_t(loaded.Catalog.TileCount), true);
    for (const MergeStep& step : plan.Steps)
        isSurvivor[size_t(step.From)] = false;
    for (const MergeCandidate& pair : FindMergeCandidates(loaded.Catalog, limit))
        EXPECT_FALSE(isSurvivor[size_t(pair.From)] && isSurvivor[size_t(pair.To)]) << pair.From << " " << pair.To;
}

// On textured ground most tiles lie within a few pixels of hundreds of
// others, and each keeps only its nearest few of them: the plan must still
// send every tile to its nearest survivor within the limit, and lose little
// to the plan free to merge any two tiles (the limited plan has no swaps:
// about 4% above weighted k-medoids on the town map, as when every pair
// within the limit was listed). At 4 pixels the town map cannot reach the
// budget; the plan must still be sound.
TEST(MergePlan, WithALimitOnTexturedGroundStaysWithinItAndNearWeightedKMedoids) {
    const std::pair<const char*, TIndexedImage> maps[] = {{"town", artmaps::TownMap(240, 240, 8)},
                                                          {"dusk", artmaps::DuskMap(240, 240, 9)}};
    for (const auto& [name, map] : maps) {
        const LoadedMap loaded = LoadForMerging(map, 8);
        const int32_t budget = loaded.Catalog.TileCount / 2;
        const int64_t pam = reference::PamDamage(loaded.Catalog, budget);
        for (const int32_t limit : {4, 8, 16}) {
            const MergePlan plan = PlanMerges(loaded.Catalog, budget, limit);
            ExpectSoundPlan(loaded.Catalog, plan);
            if (limit == 4)
                continue;
            EXPECT_EQ(plan.Reached, budget) << name << " limit " << limit;
            EXPECT_LE(double(plan.TotalDamage), 1.05 * double(pam))
                << name << " limit " << limit << ": plan " << plan.TotalDamage << ", PAM " << pam;
        }
    }
}

// The last search of a limited plan, from no hit at all: on textured
// ground it screens thousands of survivors by the pivots and the summaries
// before it reads a pixel, and must still find each tile's nearest within
// the limit, with flips and without, on both tile sizes.
TEST(MergePlan, TheLimitedSurvivorSearchFindsTheNearestWithinTheLimit) {
    struct Case {
        const char* Name;
        int32_t TileSize;
        bool Flips;
        int32_t Limit;
    };
    const Case cases[] = {{"town 8", 8, false, 8}, {"town 8 flips", 8, true, 8}, {"town 16", 16, false, 40}};
    for (const Case& c : cases) {
        CatalogOptions options;
        options.Flips = c.Flips;
        const LoadedMap loaded = LoadForMerging(artmaps::TownMap(320, 320, 21), c.TileSize, options);
        const TileCatalog& catalog = loaded.Catalog;
        std::vector<bool> isSurvivor(size_t(catalog.TileCount), false);
        std::vector<int32_t> survivors;
        for (int32_t t = 0; t < catalog.TileCount; t += 3) {
            isSurvivor[size_t(t)] = true;
            survivors.push_back(t);
        }
        const planning::Pivots pivots(catalog);
        const planning::SurvivorsInOrder search(catalog, pivots, survivors);
        int32_t found = 0;
        for (int32_t t = 0; t < catalog.TileCount; ++t) {
            if (isSurvivor[size_t(t)])
                continue;
            planning::BestHits hits(catalog, 1);
            search.OfferWithin(t, c.Limit, hits);
            const int32_t nearest = reference::NearestSurvivor(catalog, isSurvivor, t, c.Limit);
            ASSERT_EQ(hits.At(0).Tile, nearest) << c.Name << ": tile " << t;
            if (nearest >= 0) {
                EXPECT_EQ(hits.At(0).Error, MergeDamage(catalog, t, nearest)) << c.Name << ": tile " << t;
                ++found;
            }
        }
        EXPECT_GT(found, catalog.TileCount / 4) << c.Name << ": most tiles have a survivor within the limit";
    }
}

TEST(MergePlan, RefusesABudgetBelowOneAndALimitBeyondTheTile) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, ColorOnly());

    EXPECT_THROW(PlanMerges(loaded.Catalog, 0), MergePlanError);
    EXPECT_THROW(PlanMerges(loaded.Catalog, 2, 65), MergePlanError);
}

// Tiles of random pixels: none has a neighbour, so the greedy start
// searches across every survivor for each tile, and so do the swaps.
LoadedMap FarApartTiles(int32_t count) {
    std::mt19937_64 dice(17);
    TIndexedImage map;
    map.Resize(count * 8, 8);
    map.WritePalette(test::NearMapPalette());
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < count * 8; ++x)
            map.PixelRow(y)[x] = uint8_t(dice() % 8);
    return LoadForMerging(std::move(map), 8);
}

struct PlanStopCase {
    const char* Name;
    std::function<void(const ProgressHook&)> Work;
};

void PrintTo(const PlanStopCase& c, std::ostream* os) { *os << c.Name; }

class PlanStops : public ::testing::TestWithParam<PlanStopCase> {};

TEST_P(PlanStops, HalfWay) { stops::ExpectStopsHalfWay(GetParam().Work, 100); }

INSTANTIATE_TEST_SUITE_P(
    Maps, PlanStops,
    ::testing::Values(PlanStopCase{"FarApartTiles",
                                   [](const ProgressHook& hook) {
                                       static const LoadedMap loaded = FarApartTiles(400);
                                       PlanMerges(loaded.Catalog, 40, 0, hook);
                                   }},
                      PlanStopCase{"NearDuplicates",
                                   [](const ProgressHook& hook) {
                                       static const LoadedMap loaded = NearMap(8, 40, 60, 1200, 43);
                                       PlanMerges(loaded.Catalog, 150, 0, hook);
                                   }},
                      PlanStopCase{"TexturedGroundWithALimit",
                                   [](const ProgressHook& hook) {
                                       static const LoadedMap loaded =
                                           LoadForMerging(artmaps::TownMap(240, 240, 8), 8);
                                       PlanMerges(loaded.Catalog, loaded.Catalog.TileCount / 2, 8, hook);
                                   }},
                      PlanStopCase{"NearDuplicatesWithinAFewPixels",
                                   [](const ProgressHook& hook) {
                                       static const LoadedMap loaded = NearMap(8, 40, 60, 1200, 43);
                                       PlanMerges(loaded.Catalog, 150, 4, hook);
                                   }}),
    [](const ::testing::TestParamInfo<PlanStopCase>& info) { return std::string(info.param.Name); });

TEST(MergePlan, StopsWhenTheHookSaysSo) {
    const LoadedMap loaded = NearMap(8, 24, 30, 300, 41);

    EXPECT_THROW(PlanMerges(loaded.Catalog, 10, 0, [](double) { return false; }), MergeCancelledError);
}

}  // namespace
}  // namespace quarvel::test
