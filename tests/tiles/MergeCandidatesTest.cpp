/*
 * Checks the color distances, the search for mergeable tile pairs and the sort that ranks them.
 * The searches run on generated maps and must return exactly what a plain comparison of all pairs
 * returns, order included, both for the full list and for a list cut to the best few. A hand-made
 * map pins down a few pairs whose costs are known in advance. The remaining tests hand the work a
 * progress hook and require that a refusal from it ends the work, with inputs built to make one
 * phase dominate. Maps and lists come from fixed seeds, so a failure repeats.
 */
#include "tiles/MergeTestMaps.h"

#include "support/MergeReferences.h"
#include "support/NearDuplicateMaps.h"
#include "support/StopChecks.h"
#include "tiles/ColorDistance.h"
#include "tiles/MergeCandidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace quarvel::test {
namespace {

TEST(ColorDistance, IsTheOklabDistanceTimesAThousandAndZeroForEqualColors) {
    PaletteColors palette{};
    palette[0] = {0, 0, 0};
    palette[1] = {255, 255, 255};
    palette[2] = {255, 0, 0};
    palette[3] = {255, 0, 0};
    const ColorDistanceTable table(palette);

    // Black and white are one apart in OKLab lightness and nothing else.
    EXPECT_EQ(table(0, 1), 1000);
    EXPECT_EQ(table(1, 0), 1000);
    EXPECT_EQ(table(2, 3), 0);
    EXPECT_EQ(table(2, 2), 0);
    // Pure red is at L 0.628, a 0.225, b 0.126 (Ottosson's reference values).
    const double expected = 1000 * std::sqrt(0.62796 * 0.62796 + 0.22486 * 0.22486 + 0.12585 * 0.12585);
    // The expected value is about 678.8; the tolerance absorbs rounding in the five-digit
    // reference values.
    EXPECT_NEAR(table(0, 2), expected, 1.0);
}

TEST(MergeCandidates, OnTheHandMadeMapAreTheKnownPairsInDamageOrder) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, ColorOnly());
    const int64_t redStep = ColorDistanceTable(hand::Palette())(hand::Red, hand::DarkRed);
    // At zero, all three pairs below would tie on damage and pixels would decide, putting B into A
    // (1 pixel) ahead of C into A (4 pixels).
    ASSERT_GT(redStep, 0);

    const std::vector<MergeCandidate> candidates = FindMergeCandidates(loaded.Catalog, DefaultMaxPixels(8));

    // The green twin costs nothing; B and C are both used once, so the lower number survives.
    const std::vector<MergeCandidate> expected{
        {hand::C, hand::A, 1, 4, 0, 0},
        {hand::B, hand::A, 1, 1, redStep, redStep},
        {hand::C, hand::B, 1, 5, redStep, redStep},
    };
    // The last two pairs cost the same redStep, so their order rests on the pixel counts, 1 before
    // 5.
    EXPECT_EQ(candidates, expected);
}

struct CandidateCase {
    const char* Name;
    int32_t TileSize;
    int32_t MaxPixels;
    uint64_t Seed;
    bool OneColor = false;  // every entry black: all damages 0, ranks decided by the ties
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.Name; }

class CandidatesAgainstAllPairs : public ::testing::TestWithParam<CandidateCase> {
protected:
    static LoadedMap Load(const CandidateCase& c) {
        test::NearMapRecipe recipe;
        recipe.TileSize = c.TileSize;
        recipe.Width = 40 * c.TileSize;
        recipe.Height = 30 * c.TileSize;
        recipe.Bases = 40;
        recipe.Distinct = 600;
        recipe.MaxChanges = c.TileSize == 8 ? 10 : 40;
        recipe.Seed = c.Seed;
        TIndexedImage map = test::MakeNearMap(recipe);
        // The palette must be replaced before loading, because the catalog is built from the map
        // as it stands then. Pixel indices stay as they were, so tiles still differ in pixels
        // while costing nothing to swap.
        if (c.OneColor)
            map.WritePalette(PaletteColors{});
        return LoadForMerging(std::move(map), c.TileSize);
    }
};

TEST_P(CandidatesAgainstAllPairs, FindTheSamePairsInTheSameOrder) {
    const CandidateCase& c = GetParam();
    const LoadedMap loaded = Load(c);

    const std::vector<MergeCandidate> found = FindMergeCandidates(loaded.Catalog, c.MaxPixels);
    const std::vector<MergeCandidate> expected = reference::AllPairsCandidates(loaded.Catalog, c.MaxPixels);

    // Without this, two empty lists would agree and the comparison would prove nothing.
    EXPECT_GT(expected.size(), 20u) << "the map must have near pairs to find";
    EXPECT_EQ(found, expected);
}

TEST_P(CandidatesAgainstAllPairs, TheBestFewAreTheFirstOfAllAndTheRestAreCounted) {
    const CandidateCase& c = GetParam();
    const LoadedMap loaded = Load(c);
    const std::vector<MergeCandidate> all = reference::AllPairsCandidates(loaded.Catalog, c.MaxPixels);
    // More than 20 candidates make the limits up to 19 real cuts and keep all.size() - 1 from
    // wrapping below zero.
    ASSERT_GT(all.size(), 20u);

    // The limits sit on the edges: nothing kept, one short of all, exactly all, and more than
    // exist.
    for (const size_t limit : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(19), all.size() / 3,
                               all.size() - 1, all.size(), all.size() + 10}) {
        const CandidateSelection best = FindBestMergeCandidates(loaded.Catalog, c.MaxPixels, limit);

        // With 30 candidates, a limit of 7 keeps 7 and leaves More() at 23, while a limit of 40
        // keeps 30 and leaves 0.
        const size_t kept = std::min(limit, all.size());
        EXPECT_EQ(best.Best, std::vector<MergeCandidate>(all.begin(), all.begin() + std::ptrdiff_t(kept)))
            << "limit " << limit;
        EXPECT_EQ(best.Total, int64_t(all.size())) << "limit " << limit;
        EXPECT_EQ(best.More(), int64_t(all.size() - kept)) << "limit " << limit;
    }
}

// A limit of 64 is every pixel of an 8 x 8 tile, so the "Whole" cases rule out no pair by its
// pixel count.
INSTANTIATE_TEST_SUITE_P(
    Maps, CandidatesAgainstAllPairs,
    ::testing::Values(CandidateCase{"Size8Default", 8, 8, 11}, CandidateCase{"Size8One", 8, 1, 12},
                      CandidateCase{"Size8Three", 8, 3, 13}, CandidateCase{"Size8Twenty", 8, 20, 14},
                      CandidateCase{"Size8Whole", 8, 64, 15}, CandidateCase{"Size16Default", 16, 32, 16},
                      CandidateCase{"Size16Five", 16, 5, 17}, CandidateCase{"Size8OneColor", 8, 12, 18, true},
                      CandidateCase{"Size8WholeOneColor", 8, 64, 19, true}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.Name); });

// `count` distinct 8 x 8 tiles of pixels 1 to 4, each used once; positions
// with p mod 9 == 0 are 0 in every tile when `sharedDiagonal`.
LoadedMap RandomTiles(int32_t count, bool sharedDiagonal) {
    std::mt19937_64 dice(7);
    const int32_t across = 50;
    TIndexedImage map;
    // Rounds up to whole rows: 2000 tiles at 50 across take 40. A count that is no multiple of 50
    // would leave cells of the last row undrawn.
    map.Resize(across * 8, (count + across - 1) / across * 8);
    map.WritePalette(test::NearMapPalette());
    for (int32_t t = 0; t < count; ++t)
        for (int32_t p = 0; p < 64; ++p)
            map.PixelRow((t / across) * 8 + p / 8)[(t % across) * 8 + p % 8] =
                sharedDiagonal && p % 9 == 0 ? 0 : uint8_t(1 + dice() % 4);
    return LoadForMerging(std::move(map), 8);
}

// Each case's input is made so that one phase holds nearly all the work:
// many calls of the hook then come from that phase, and a stop asked
// half way must be honoured there.
struct StopCase {
    const char* Name;
    std::function<void(const ProgressHook&)> Work;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.Name; }

class CandidateSearchStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(CandidateSearchStops, HalfWayThroughItsLongestPhase) { stops::ExpectStopsHalfWay(GetParam().Work, 100); }

INSTANTIATE_TEST_SUITE_P(
    Phases, CandidateSearchStops,
    ::testing::Values(
        // Every pair compared: 2 million of them, every one a candidate.
        StopCase{"ComparingEveryPair",
                 [](const ProgressHook& hook) {
                     // Static, so a repeated call of this work reuses the loaded map and goes
                     // straight to the search.
                     static const LoadedMap loaded = RandomTiles(2000, false);
                     FindBestMergeCandidates(loaded.Catalog, 64, 100, hook);
                 }},
        // One block the same in every tile: the search by blocks meets all
        // 2000 tiles in one group, and no pair is near.
        StopCase{"ComparingOneHugeGroup",
                 [](const ProgressHook& hook) {
                     static const LoadedMap loaded = RandomTiles(2000, true);
                     // The 56 pixels off the diagonal differ with a chance of 3 in 4, about 42 per
                     // pair, far beyond the limit of 8.
                     FindBestMergeCandidates(loaded.Catalog, 8, 100, hook);
                 }},
        // A million candidates to put in order.
        StopCase{"Sorting", [](const ProgressHook& hook) {
                     // The sort works in place, so each call builds the same unsorted list afresh;
                     // a static one would already be in order the second time.
                     std::mt19937_64 dice(3);
                     std::vector<MergeCandidate> candidates(size_t(1) << 20);
                     for (MergeCandidate& c : candidates)
                         c = {int32_t(dice() % 5000), int32_t(dice() % 5000), 1, int32_t(dice() % 64), 0,
                              int64_t(dice() % 100000)};
                     SortCandidates(candidates, hook);
                 }}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.Name); });

TEST(MergeCandidates, SortingInRunsGivesTheOrderOfDamagePixelsSurvivorAndMergedTile) {
    std::mt19937_64 dice(5);
    std::vector<MergeCandidate> candidates(100000);
    // The narrow ranges force ties: 50 damages times 4 pixel counts give 200 combinations for
    // 100000 entries, so the tile numbers often decide. Entries equal in all four keys are equal
    // throughout, so their order cannot show.
    for (MergeCandidate& c : candidates)
        c = {int32_t(dice() % 300), int32_t(dice() % 300), 1, int32_t(dice() % 4), 0, int64_t(dice() % 50)};
    std::vector<MergeCandidate> expected = candidates;
    std::stable_sort(expected.begin(), expected.end(), [](const MergeCandidate& x, const MergeCandidate& y) {
        return std::tie(x.Damage, x.Pixels, x.To, x.From) < std::tie(y.Damage, y.Pixels, y.To, y.From);
    });

    SortCandidates(candidates, [](double) { return true; });

    EXPECT_EQ(candidates, expected);
}

TEST(MergeCandidates, StopWhenTheHookSaysSo) {
    test::NearMapRecipe recipe;
    recipe.Width = recipe.Height = 256;
    recipe.Distinct = 500;
    const LoadedMap loaded = LoadForMerging(test::MakeNearMap(recipe), 8);
    int calls = 0;

    // The hook agrees on its first call and refuses on its second. A count of exactly 2 afterwards
    // shows that the search did not ask again once refused.
    EXPECT_THROW(FindMergeCandidates(loaded.Catalog, 8, [&](double) { return ++calls < 2; }), MergeCancelledError);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quarvel::test
