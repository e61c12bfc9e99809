#include "tiles/MergeTestMaps.h"

#include "support/MergeReferences.h"
#include "support/NearDuplicateMaps.h"
#include "tiles/ColorDistance.h"
#include "tiles/MergeCandidates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarvel::testing {
namespace {

TEST(ColorDistance, IsTheOklabDistanceTimesAThousandAndZeroForEqualColors) {
    TPalette palette{};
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
    EXPECT_NEAR(table(0, 2), expected, 1.0);
}

TEST(MergeCandidates, OnTheHandMadeMapAreTheKnownPairsInDamageOrder) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8, ColorOnly());
    const int64_t redStep = ColorDistanceTable(hand::Palette())(hand::Red, hand::DarkRed);
    ASSERT_GT(redStep, 0);

    const std::vector<MergeCandidate> candidates = FindMergeCandidates(loaded.Catalog, DefaultMaxPixels(8));

    // The green twin costs nothing; B and C are both used once, so the lower number survives.
    const std::vector<MergeCandidate> expected{
        {hand::C, hand::A, 1, 4, 0, 0},
        {hand::B, hand::A, 1, 1, redStep, redStep},
        {hand::C, hand::B, 1, 5, redStep, redStep},
    };
    EXPECT_EQ(candidates, expected);
}

struct CandidateCase {
    const char* Name;
    int32_t TileSize;
    int32_t MaxPixels;
    uint64_t Seed;
};

void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.Name; }

class CandidatesAgainstAllPairs : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidatesAgainstAllPairs, FindTheSamePairsInTheSameOrder) {
    const CandidateCase& c = GetParam();
    nearmaps::NearMapRecipe recipe;
    recipe.TileSize = c.TileSize;
    recipe.Width = 40 * c.TileSize;
    recipe.Height = 30 * c.TileSize;
    recipe.Bases = 40;
    recipe.Distinct = 600;
    recipe.MaxChanges = c.TileSize == 8 ? 10 : 40;
    recipe.Seed = c.Seed;
    const LoadedMap loaded = LoadForMerging(nearmaps::MakeNearMap(recipe), c.TileSize);

    const std::vector<MergeCandidate> found = FindMergeCandidates(loaded.Catalog, c.MaxPixels);
    const std::vector<MergeCandidate> expected = reference::AllPairsCandidates(loaded.Catalog, c.MaxPixels);

    EXPECT_GT(expected.size(), 20u) << "the map must have near pairs to find";
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, CandidatesAgainstAllPairs,
    ::testing::Values(CandidateCase{"Size8Default", 8, 8, 11}, CandidateCase{"Size8One", 8, 1, 12},
                      CandidateCase{"Size8Three", 8, 3, 13}, CandidateCase{"Size8Twenty", 8, 20, 14},
                      CandidateCase{"Size8Whole", 8, 64, 15}, CandidateCase{"Size16Default", 16, 32, 16},
                      CandidateCase{"Size16Five", 16, 5, 17}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.Name); });

TEST(MergeCandidates, StopWhenTheHookSaysSo) {
    nearmaps::NearMapRecipe recipe;
    recipe.Width = recipe.Height = 256;
    recipe.Distinct = 500;
    const LoadedMap loaded = LoadForMerging(nearmaps::MakeNearMap(recipe), 8);
    int calls = 0;

    EXPECT_THROW(FindMergeCandidates(loaded.Catalog, 8, [&](double) { return ++calls < 2; }), MergeCancelledError);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quarvel::testing
