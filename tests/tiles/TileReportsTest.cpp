#include "tiles/MergeTestMaps.h"
#include "tiles/TileTestMaps.h"

#include "support/NearDuplicateMaps.h"
#include "support/StopChecks.h"
#include "tiles/PaletteMarks.h"
#include "tiles/TileReports.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

TEST(TileReports, PaletteDuplicatesAreTheEqualColorsThePictureUsesUnderTwoIndices) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);

    const std::vector<PaletteDuplicate> duplicates = FindPaletteDuplicates(loaded.State, loaded.Map);

    // Entries 0 and 7 upwards are black too, but no cell uses them.
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].Color, (Rgb{0, 200, 0}));
    EXPECT_EQ(duplicates[0].Indices, (std::vector<int32_t>{hand::Green, hand::GreenTwin}));
}

TEST(TileReports, UsesHistogramHasPowerOfTwoBinsUpToTheMostUsedTile) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);

    const std::vector<UsesBin> bins = UsesHistogram(loaded.State);

    // A 3 cells, E 2, B C D one each.
    ASSERT_EQ(bins.size(), 3u);
    EXPECT_EQ(bins[0].Least, 1);
    EXPECT_EQ(bins[0].Most, 1);
    EXPECT_EQ(bins[0].Tiles, 3);
    EXPECT_EQ(bins[1].Least, 2);
    EXPECT_EQ(bins[1].Tiles, 1);
    EXPECT_EQ(bins[2].Least, 3);
    EXPECT_EQ(bins[2].Most, 4);
    EXPECT_EQ(bins[2].Tiles, 1);
}

TEST(TileReports, FlipTwinsPairEachFlippedTileWithItsLowestNumberedOriginal) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);

    const FlipReport report = FindFlipTwins(loaded.State);

    EXPECT_EQ(report.Distinct, 4);
    ASSERT_EQ(report.Twins.size(), 1u);
    EXPECT_EQ(report.Twins[0].Tile, hand::A);
    EXPECT_EQ(report.Twins[0].Twin, hand::D);
    EXPECT_EQ(report.Twins[0].How, Flip::Horizontal);
}

TEST(TileReports, FlipTwinsFindVerticalAndDoubleFlips) {
    // Tile 0 is a corner mark; tile 1 its upside-down image, tile 2 both flips.
    TIndexedImage map;
    map.Resize(24, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            map.PixelRow(y)[x] = 0;
    map.PixelRow(0)[0] = 1;  // top left
    map.PixelRow(7)[8] = 1;  // bottom left
    map.PixelRow(7)[23] = 1; // bottom right
    const LoadedMap loaded = LoadForMerging(map, 8);

    const FlipReport report = FindFlipTwins(loaded.State);

    EXPECT_EQ(report.Distinct, 1);
    ASSERT_EQ(report.Twins.size(), 2u);
    EXPECT_EQ(report.Twins[0].How, Flip::Vertical);
    EXPECT_EQ(report.Twins[1].How, Flip::Both);
}

TEST(TileReports, OffsetsFindArtShiftedByThreePixels) {
    // One 8 x 8 motif repeated, drawn from x = 3 and y = 0: cut at dx 3 it is
    // one tile; cut at 0 every cell straddles two motifs.
    TIndexedImage map;
    map.Resize(8 * 6 + 3, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const int mx = ((x - 3) % 8 + 8) % 8;
            map.PixelRow(y)[x] = uint8_t(x < 3 ? 9 : (mx * 3 + (y % 8) * 5) % 7);
        }

    const std::vector<OffsetCount> counts = CountTilesAtOffsets(map, 8);

    ASSERT_EQ(counts.size(), 64u);
    EXPECT_EQ(counts[0].Dx, 3);
    EXPECT_EQ(counts[0].Dy, 0);
    EXPECT_EQ(counts[0].Distinct, 1);
    EXPECT_EQ(counts[0].Cells, 12);
    // At (0, 0) the first cell holds the strip, the rest straddle alike.
    const auto origin = std::find_if(counts.begin(), counts.end(),
                                     [](const OffsetCount& count) { return count.Dx == 0 && count.Dy == 0; });
    ASSERT_NE(origin, counts.end());
    EXPECT_EQ(origin->Distinct, 2);
}

class OffsetsAgainstCroppedCuts : public ::testing::TestWithParam<int32_t> {};

// Each offset's count is that of a copy of the picture cropped at the offset
// and cut as usual.
TEST_P(OffsetsAgainstCroppedCuts, CountWhatCuttingACroppedCopyCounts) {
    const int32_t size = GetParam();
    test::NearMapRecipe recipe;
    recipe.TileSize = size;
    recipe.Width = 12 * size + 3;
    recipe.Height = 9 * size + 1;
    recipe.Bases = 5;
    recipe.Distinct = 40;
    recipe.MaxChanges = 3;
    const TIndexedImage map = test::MakeNearMap(recipe);

    for (const OffsetCount& count : CountTilesAtOffsets(map, size)) {
        TIndexedImage crop;
        crop.Resize(map.Width() - count.Dx, map.Height() - count.Dy);
        for (int32_t y = 0; y < crop.Height(); ++y)
            std::memcpy(crop.PixelRow(y), map.PixelRow(y + count.Dy) + count.Dx, size_t(crop.Width()));
        EditingState state = StateWithTileSize(size);
        SliceMap(state, crop);
        EXPECT_EQ(count.Distinct, state.TileCount) << count.Dx << ", " << count.Dy;
        EXPECT_EQ(count.Cells, int64_t(state.MapTilesX) * state.MapTilesY);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OffsetsAgainstCroppedCuts, ::testing::Values(8, 16, 5));

TEST(TileReports, OffsetsStopWhenTheHookSaysSo) {
    TIndexedImage map;
    map.Resize(64, 64);

    EXPECT_THROW(CountTilesAtOffsets(map, 8, [](double) { return false; }), MergeCancelledError);
}

// A picture of random pixels, cut: every cell its own tile.
const LoadedMap& RandomMap(int32_t side, int32_t tileSize) {
    static std::map<std::pair<int32_t, int32_t>, LoadedMap> made;
    auto found = made.find({side, tileSize});
    if (found == made.end()) {
        std::mt19937_64 dice(9);
        TIndexedImage map;
        map.Resize(side, side);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                map.PixelRow(y)[x] = uint8_t(dice() % 16);
        found = made.emplace(std::make_pair(side, tileSize), LoadForMerging(std::move(map), tileSize)).first;
    }
    return found->second;
}

// Each part of the report on a picture made big for that part: it must ask
// the hook many times, and a stop asked half way must be the last call.
struct ReportStopCase {
    const char* Name;
    int64_t LeastCalls;
    std::function<void(const ProgressHook&)> Work;
};

void PrintTo(const ReportStopCase& c, std::ostream* os) { *os << c.Name; }

class ReportStops : public ::testing::TestWithParam<ReportStopCase> {};

TEST_P(ReportStops, HalfWayThroughThePart) { stops::ExpectStopsHalfWay(GetParam().Work, GetParam().LeastCalls); }

INSTANTIATE_TEST_SUITE_P(
    Parts, ReportStops,
    ::testing::Values(
        // 16 million pixels to look through.
        ReportStopCase{"PaletteDuplicates", 10,
                       [](const ProgressHook& hook) {
                           static const LoadedMap loaded = [] {
                               TIndexedImage map;
                               map.Resize(4096, 4096);
                               return LoadForMerging(std::move(map), 16);
                           }();
                           FindPaletteDuplicates(loaded.State, loaded.Map, hook);
                       }},
        // 16384 tiles of 16 x 16, each flipped three ways.
        ReportStopCase{"FlipTwins", 10,
                       [](const ProgressHook& hook) { FindFlipTwins(RandomMap(2048, 16).State, hook); }},
        // 64 offsets of a million pixels, each cut and sorted.
        ReportStopCase{"Offsets", 64,
                       [](const ProgressHook& hook) { CountTilesAtOffsets(RandomMap(1024, 8).Map, 8, hook); }},
        ReportStopCase{"WholeReport", 64,
                       [](const ProgressHook& hook) {
                           const LoadedMap& loaded = RandomMap(1024, 8);
                           ReportOnMap(loaded.State, loaded.Map, hook);
                       }}),
    [](const ::testing::TestParamInfo<ReportStopCase>& info) { return std::string(info.param.Name); });

TEST(TileReports, TheReportOnAMapGathersEveryPartAndTheCurrentOffset) {
    const LoadedMap loaded = LoadForMerging(hand::Map(), 8);

    const MapReport report = ReportOnMap(loaded.State, loaded.Map);

    EXPECT_EQ(report.PaletteDuplicates.size(), FindPaletteDuplicates(loaded.State, loaded.Map).size());
    EXPECT_EQ(report.TilesUsedOnce, 3);
    EXPECT_EQ(report.Flips.Distinct, 4);
    ASSERT_TRUE(report.Current.has_value());
    EXPECT_EQ(report.Current->Distinct, loaded.State.TileCount);
    EXPECT_EQ(report.Offsets.size(), 64u);
}

TEST(PaletteMarks, OnlyUsedEntriesOfOneColorAreDuplicates) {
    PaletteColors palette{};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = Rgb{uint8_t(i), 0, 0};
    palette[20] = palette[1];  // used as well: both duplicates
    palette[40] = palette[2];  // unused: neither
    const std::vector<uint8_t> tiles = {1, 1, 2, 20, 5, 5, 5, 5};

    const PaletteEntryMarks marks = MarkPaletteEntries(palette, tiles.data(), 2, 4);

    for (int entry : {1, 2, 5, 20})
        EXPECT_TRUE(marks.Used[size_t(entry)]) << entry;
    EXPECT_FALSE(marks.Used[40]);
    EXPECT_TRUE(marks.Duplicate[1] && marks.Duplicate[20]);
    EXPECT_FALSE(marks.Duplicate[2] || marks.Duplicate[40] || marks.Duplicate[5]);
    // No tiles: nothing used.
    EXPECT_FALSE(MarkPaletteEntries(palette, nullptr, 0, 4).Used[0]);
}

}  // namespace
}  // namespace quarvel::test
