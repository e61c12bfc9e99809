/*
 * Follows the --flips option through suggest, plan, merge and info, where tiles that are mirror
 * images of one another count as one class. The tests chain the commands through files: plan
 * writes a JSON file, merge replays it, and info counts the tiles of the result. A plan file
 * therefore has to carry the tile size, the flips setting and the orientation of its steps.
 * Parsing uses ordered JSON, so key order survives when a parsed object is turned back into text.
 */
#include "cli/CliTestSupport.h"

#include "tiles/MergeTestMaps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarvel::test {
namespace {

namespace hand = quarvel::test::hand;
using Json = nlohmann::ordered_json;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The hand-made map: A A A B / C D E E, D being A mirrored left to right, so
// that with flips A and D are one class of four cells.
class CliFlipMerge : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with a fresh folder that holds
    // just this map.
    void SetUp() override { WriteBmpFixture(hand::Map(), MapPath()); }
    std::string MapPath() const { return dir_.Path("map.bmp"); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }

    TTempDir dir_;
};

TEST_F(CliFlipMerge, SuggestCountsClassesAndNamesTheOrientationOfEachMerge) {
    const TCliResult result = RunCli({"suggest", MapPath(), "--size", "8", "--measure", "color", "--flips"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const Json json = Json::parse(result.Out);
    // The five byte-exact tiles are A, B, C, D and E; with flips D joins A, which leaves four.
    EXPECT_EQ(json["tile_count"], 5);
    EXPECT_EQ(json["flips"], true);
    EXPECT_EQ(json["with_flips"], 4);
    // D is no candidate of its own: it is A's class. B and C merge into A as is.
    for (const Json& candidate : json["candidates"]) {
        EXPECT_NE(candidate["from"], hand::D);
        EXPECT_NE(candidate["to"], hand::D);
        EXPECT_TRUE(candidate.contains("flip"));
    }
    // Must stop the test here, because indexing a constant JSON array past its end is undefined.
    ASSERT_GE(json["candidates"].size(), 2u);
    EXPECT_EQ(json["candidates"][0].dump(),
              R"({"from":3,"to":0,"cells":1,"pixels":4,"error":0,"damage":0,"flip":"none"})");
}

TEST_F(CliFlipMerge, WithoutFlipsTheOutputsCarryNoTraceOfThem) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"suggest", MapPath(), "--size", "8"},
          std::vector<std::string>{"plan", MapPath(), "--size", "8", "--budget", "2"}}) {
        const TCliResult result = RunCli(args);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        // The bare word also matches the keys flips and with_flips, so one search rules out all
        // three.
        EXPECT_EQ(result.Out.find("flip"), std::string::npos) << args[0];
    }
}

TEST_F(CliFlipMerge, PlanAndMergeCountClassesAndAPlanFileReproducesTheMergedMap) {
    const TCliResult planned =
        RunCli({"plan", MapPath(), "--size", "8", "--budget", "2", "--flips", "--out", Path("plan.json")});
    ASSERT_EQ(planned.ExitCode, 0) << planned.Err;
    const Json plan = Json::parse(planned.Out);
    EXPECT_EQ(plan["flips"], true);
    // Under --flips a plan counts classes, so it starts at 4 and not at the 5 that suggest reports
    // as tile_count. Reaching a budget of 2 then takes two merges.
    EXPECT_EQ(plan["tile_count"], 4);
    EXPECT_EQ(plan["reached"], 2);
    ASSERT_EQ(plan["steps"].size(), 2u);
    for (const Json& step : plan["steps"])
        EXPECT_TRUE(step.contains("flip"));
    EXPECT_EQ(plan["steps"][1]["tiles_after"], 2);

    const TCliResult byBudget =
        RunCli({"merge", MapPath(), Path("budget.bmp"), "--size", "8", "--budget", "2", "--flips"});
    // Neither --size nor --flips is given: both come from the plan file. The output must then
    // equal the budget run's, byte for byte.
    const TCliResult byPlan = RunCli({"merge", MapPath(), Path("plan.bmp"), "--plan", Path("plan.json")});
    ASSERT_EQ(byBudget.ExitCode, 0) << byBudget.Err;
    ASSERT_EQ(byPlan.ExitCode, 0) << byPlan.Err;
    EXPECT_EQ(byPlan.Out, byBudget.Out);
    EXPECT_EQ(byPlan.Out, Text(ReadFileBytes(Path("plan.json"))));
    EXPECT_EQ(ReadFileBytes(Path("plan.bmp")), ReadFileBytes(Path("budget.bmp")));
    const Json info = Json::parse(RunCli({"info", Path("plan.bmp"), "--flips"}).Out);
    EXPECT_EQ(info["tiles"]["8"]["with_flips"], 2);
    // Without flips the same budget leaves two byte-exact tiles; with them the
    // mirrored A stays as it was, so more remain on the sheet.
    EXPECT_GE(info["tiles"]["8"]["distinct"], 2);
}

TEST_F(CliFlipMerge, AMirroredMergeSurvivesTheRoundTripThroughThePlanFile) {
    // Cells: P P Q, Q being P upside down with one pixel changed.
    const TIndexedImage map = MakePicture(24, 8, [](int32_t x, int32_t y) {
        // The third cell reads the rows of P from the bottom up, so its top row is P's row 7.
        const int32_t sy = x < 16 ? y : 7 - y;
        // The changed pixel would have been 0. As the pattern stays below 32, 40 occurs nowhere
        // else, and the merge costs exactly one pixel.
        if (x == 16 && y == 7)
            return uint8_t(40);
        return uint8_t((sy * 8 + x % 8) % 32);
    });
    WriteBmpFixture(map, Path("mirror.bmp"));
    const TCliResult planned =
        RunCli({"plan", Path("mirror.bmp"), "--size", "8", "--budget", "1", "--flips", "--out", Path("plan.json")});
    ASSERT_EQ(planned.ExitCode, 0) << planned.Err;
    const Json plan = Json::parse(planned.Out);
    ASSERT_EQ(plan["steps"].size(), 1u);
    EXPECT_EQ(plan["steps"][0]["flip"], "vertical");
    EXPECT_EQ(plan["steps"][0]["pixels"], 1);

    const TCliResult merged = RunCli({"merge", Path("mirror.bmp"), Path("out.bmp"), "--plan", Path("plan.json")});
    ASSERT_EQ(merged.ExitCode, 0) << merged.Err;
    EXPECT_EQ(merged.Out, planned.Out);
    const Json info = Json::parse(RunCli({"info", Path("out.bmp"), "--flips"}).Out);
    // The merged cell holds P upside down, not P itself: two byte-exact tiles, but a single class
    // once flips count. A merge that ignored the orientation would give one distinct tile.
    EXPECT_EQ(info["tiles"]["8"]["distinct"], 2);
    EXPECT_EQ(info["tiles"]["8"]["with_flips"], 1);
}

TEST_F(CliFlipMerge, RefusesFlipsForAPlanMadeWithoutThemAndAStepWithoutItsOrientation) {
    ASSERT_EQ(RunCli({"plan", MapPath(), "--size", "8", "--budget", "3", "--out", Path("plain.json")}).ExitCode, 0);
    const TCliResult mixed = RunCli({"merge", MapPath(), Path("out.bmp"), "--plan", Path("plain.json"), "--flips"});
    // Exit code 2 marks options that contradict the plan; the damaged plan file further down gives
    // 1, as a file that cannot be used.
    EXPECT_EQ(mixed.ExitCode, 2);
    EXPECT_NE(mixed.Err.find("without --flips"), std::string::npos) << mixed.Err;

    ASSERT_EQ(
        RunCli({"plan", MapPath(), "--size", "8", "--budget", "2", "--flips", "--out", Path("flips.json")}).ExitCode,
        0);
    Json plan = Json::parse(Text(ReadFileBytes(Path("flips.json"))));
    // Only the first step loses its orientation while the plan still says flips, so the reader
    // must reject it and not assume an unflipped merge.
    plan["steps"][0].erase("flip");
    const std::string text = plan.dump();
    WriteFileBytes(Path("broken.json"), std::vector<uint8_t>(text.begin(), text.end()));
    const TCliResult broken = RunCli({"merge", MapPath(), Path("out.bmp"), "--plan", Path("broken.json")});
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_NE(broken.Err.find("\"flip\""), std::string::npos) << broken.Err;
}

}  // namespace
}  // namespace quarvel::test
