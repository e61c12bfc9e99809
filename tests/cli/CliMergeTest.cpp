/*
 * Runs the command line tool as a child process on small maps and checks exit status, both output
 * streams and the files left behind for suggest, plan, merge and report. The fixture gives each
 * test its own folder with the hand-made map in it; plans written there by one run are fed to the
 * next, so the order of the runs within a test matters. Parameterised suites then cover plan files
 * that cannot be read as plans and wrong options or plan contents. One test calls the JSON code
 * directly to hold the size limit on plan files against the largest plan.
 */
#include "cli/CliTestSupport.h"
#include "cli/MergeJson.h"

#include "imaging/BmpReader.h"
#include "tiles/ColorDistance.h"
#include "tiles/MergeTestMaps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

namespace hand = quarvel::test::hand;
using Json = nlohmann::ordered_json;

// Turns file bytes into a string so they can be compared with captured output or parsed as JSON.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class CliMerge : public ::testing::Test {
protected:
    // Runs before each test on a fresh dir_, so files written by one test are not seen by another.
    void SetUp() override { WriteBmpFixture(hand::Map(), MapPath()); }
    std::string MapPath() const { return dir_.Path("map.bmp"); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }

    // `merge` with the plan written to plan.json gives the same report and the
    // same picture as `merge` with the options that made the plan.
    void ExpectPlanFileMergesAsTheBudget(const std::vector<std::string>& options) {
        // Needs plan.json to exist in the folder already, made from the same map with the same
        // options. The two merges write to different names, so both pictures are there to compare
        // at the end.
        std::vector<std::string> byBudgetArgs{"merge", MapPath(), Path("budget.bmp")};
        byBudgetArgs.insert(byBudgetArgs.end(), options.begin(), options.end());
        const CliResult byBudget = RunCli(byBudgetArgs);
        const CliResult byPlan = RunCli({"merge", MapPath(), Path("plan.bmp"), "--plan", Path("plan.json")});

        // A failed ASSERT leaves this helper but not the test that called it; the caller's later
        // checks still run.
        ASSERT_EQ(byBudget.ExitCode, 0) << byBudget.Err;
        ASSERT_EQ(byPlan.ExitCode, 0) << byPlan.Err;
        EXPECT_EQ(byPlan.Out, byBudget.Out);
        // The report of a merge is the plan itself, byte for byte as the plan command stored it.
        EXPECT_EQ(byPlan.Out, Text(ReadFileBytes(Path("plan.json"))));
        EXPECT_EQ(ReadFileBytes(Path("plan.bmp")), ReadFileBytes(Path("budget.bmp")));
    }

    TempDir dir_;
};

TEST_F(CliMerge, SuggestListsTheKnownPairsOfTheHandMadeMap) {
    // One pixel of Red against DarkRed. Taking the number from the table keeps the expected text
    // right when the distance formula changes.
    const std::string step = std::to_string(ColorDistanceTable(hand::Palette())(hand::Red, hand::DarkRed));

    const CliResult result = RunCli({"suggest", MapPath(), "--size", "8", "--measure", "color"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    // Tile 3 differs from tile 0 in four pixels yet has error 0, because pixels are counted by
    // index while the error is a colour distance, and the palette holds one colour twice. Tile 2
    // differs from tile 0 in one pixel, which costs one step; 3 against 2 adds both up to 4 + 1 =
    // 5 pixels at the same cost. With one cell each, damage equals error. The cheapest pair comes
    // first, and of the two equally dear ones the pair with fewer pixels.
    EXPECT_EQ(result.Out, R"({"tile_size":8,"tile_count":5,"max_pixels":8,"measure":"color","found":3,"candidates":[)"
                          R"({"from":3,"to":0,"cells":1,"pixels":4,"error":0,"damage":0},)"
                          R"({"from":2,"to":0,"cells":1,"pixels":1,"error":)" + step + R"(,"damage":)" + step + "},"
                          R"({"from":3,"to":2,"cells":1,"pixels":5,"error":)" + step + R"(,"damage":)" + step + "}]}\n");
}

TEST_F(CliMerge, SuggestStopsAtTheLimitAndHonoursTheRadius) {
    // The limit shortens the list but not the count: one candidate is printed while found stays 3.
    const CliResult limited = RunCli({"suggest", MapPath(), "--size", "8", "--limit", "1"});
    // The three pairs differ in 4, 1 and 5 pixels, so a radius of 1 leaves just the pair that
    // merges B.
    const CliResult close = RunCli({"suggest", MapPath(), "--size", "8", "--max-pixels", "1"});

    ASSERT_EQ(limited.ExitCode, 0) << limited.Err;
    EXPECT_EQ(Json::parse(limited.Out)["candidates"].size(), 1u);
    EXPECT_EQ(Json::parse(limited.Out)["found"], 3);
    ASSERT_EQ(close.ExitCode, 0) << close.Err;
    const Json json = Json::parse(close.Out);
    EXPECT_EQ(json["max_pixels"], 1);
    EXPECT_EQ(json["found"], 1);
    ASSERT_EQ(json["candidates"].size(), 1u);
    EXPECT_EQ(json["candidates"][0]["from"], hand::B);
}

TEST_F(CliMerge, PlanPrintsTheStepsAndWritesTheSameToItsFile) {
    // Going from five tiles to a budget of two takes three steps, with 4, 3 and 2 tiles left after
    // them.
    const CliResult result = RunCli(
        {"plan", MapPath(), "--size", "8", "--budget", "2", "--out", Path("plan.json"), "--measure", "color"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Text(ReadFileBytes(Path("plan.json"))), result.Out);
    const Json plan = Json::parse(result.Out);
    // The keys are collected in document order, which works because Json is the ordered variant;
    // the default nlohmann type would sort them and hide a change of order.
    std::vector<std::string> keys;
    for (const auto& item : plan.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"tile_size", "tile_count", "budget", "measure", "reached", "steps",
                                              "total_damage"}));
    EXPECT_EQ(plan["measure"], "color");
    EXPECT_EQ(plan["reached"], 2);
    ASSERT_EQ(plan["steps"].size(), 3u);
    // The free merge comes first. Cells are written as column and row, so tile 3 is first met at
    // the start of the second row.
    EXPECT_EQ(plan["steps"][0].dump(),
              R"({"from":3,"to":0,"from_cell":[0,1],"to_cell":[0,0],"cells":1,"pixels":4,"damage":0,"tiles_after":4})");
    EXPECT_EQ(plan["steps"][2]["tiles_after"], 2);
}

TEST_F(CliMerge, MergeWithAPlanFileWritesWhatMergeWithTheBudgetWrites) {
    // Leaves plan.json behind for the helper below, which reads it but does not make it.
    ASSERT_EQ(RunCli({"plan", MapPath(), "--size", "8", "--budget", "3", "--out", Path("plan.json")}).ExitCode, 0);

    ExpectPlanFileMergesAsTheBudget({"--size", "8", "--budget", "3"});
    const CliResult info = RunCli({"info", Path("plan.bmp")});
    // Counted anew from the written picture, so the budget is checked on the pixels and not just
    // on what the report claims.
    EXPECT_EQ(Json::parse(info.Out)["tiles"]["8"]["distinct"], 3);
}

// With --flips: D is A mirrored left to right, so A and D are one class of
// four cells.
TEST_F(CliMerge, WithFlipsSuggestCountsClassesAndNamesTheOrientationOfEachMerge) {
    const CliResult result = RunCli({"suggest", MapPath(), "--size", "8", "--measure", "color", "--flips"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const Json json = Json::parse(result.Out);
    // Suggest keeps tile_count at the five byte-exact tiles and gives the classes separately: A
    // and D fall together, so 5 - 1 = 4.
    EXPECT_EQ(json["tile_count"], 5);
    EXPECT_EQ(json["flips"], true);
    EXPECT_EQ(json["with_flips"], 4);
    // D is no candidate of its own: it is A's class. B and C merge into A as is.
    for (const Json& candidate : json["candidates"]) {
        EXPECT_NE(candidate["from"], hand::D);
        EXPECT_NE(candidate["to"], hand::D);
        EXPECT_TRUE(candidate.contains("flip"));
    }
    // Guards the index below: without a first candidate, the lookup on a const Json would be
    // undefined.
    ASSERT_GE(json["candidates"].size(), 2u);
    EXPECT_EQ(json["candidates"][0].dump(),
              R"({"from":3,"to":0,"cells":1,"pixels":4,"error":0,"damage":0,"flip":"none"})");
}

TEST_F(CliMerge, WithoutFlipsTheOutputsCarryNoTraceOfThem) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"suggest", MapPath(), "--size", "8"},
          std::vector<std::string>{"plan", MapPath(), "--size", "8", "--budget", "2"}}) {
        const CliResult result = RunCli(args);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        // One search covers the keys flip, flips and with_flips, since each contains the word.
        EXPECT_EQ(result.Out.find("flip"), std::string::npos) << args[0];
    }
}

TEST_F(CliMerge, WithFlipsPlanAndMergeCountClassesAndAPlanFileReproducesTheMergedMap) {
    const CliResult planned =
        RunCli({"plan", MapPath(), "--size", "8", "--budget", "2", "--flips", "--out", Path("plan.json")});
    ASSERT_EQ(planned.ExitCode, 0) << planned.Err;
    const Json plan = Json::parse(planned.Out);
    EXPECT_EQ(plan["flips"], true);
    // In a plan made with flips, tile_count is the number of classes, 4 and not 5, because the
    // budget is counted in classes too. Hence two steps, not three, reach a budget of 2.
    EXPECT_EQ(plan["tile_count"], 4);
    EXPECT_EQ(plan["reached"], 2);
    ASSERT_EQ(plan["steps"].size(), 2u);
    for (const Json& step : plan["steps"])
        EXPECT_TRUE(step.contains("flip"));
    EXPECT_EQ(plan["steps"][1]["tiles_after"], 2);

    // The helper's merge by plan file is not given the budget, yet must arrive at the same picture
    // with the flips of each step applied.
    ExpectPlanFileMergesAsTheBudget({"--size", "8", "--budget", "2", "--flips"});
    const Json info = Json::parse(RunCli({"info", Path("plan.bmp"), "--flips"}).Out);
    EXPECT_EQ(info["tiles"]["8"]["with_flips"], 2);
    // Carried into Tiled with flips, the merged map needs the budget's tiles.
    ASSERT_EQ(RunCli({"export-tiled", Path("plan.bmp"), Path("plan.tmj"), "--size", "8", "--flips"}).ExitCode, 0);
    EXPECT_EQ(Json::parse(Text(ReadFileBytes(Path("plan.tmj"))))["tilesets"][0]["tilecount"], 2);
    // Without flips the same budget leaves two byte-exact tiles; with them the
    // mirrored A stays as it was, so more remain on the sheet.
    EXPECT_GE(info["tiles"]["8"]["distinct"], 2);
}

// Covers a merge whose orientation is not none: if the plan file lost it or the merge ignored it,
// the third cell would be drawn the wrong way up.
TEST_F(CliMerge, WithFlipsAMirroredMergeSurvivesTheRoundTripThroughThePlanFile) {
    // Cells: P P Q, Q being P upside down with one pixel changed.
    const TIndexedImage map = MakePicture(24, 8, [](int32_t x, int32_t y) {
        // The first two cells use y as it is; the third reads the rows from the bottom, so its row
        // 7 takes the values of row 0 in P.
        const int32_t sy = x < 16 ? y : 7 - y;
        // The pattern yields 0 to 31, so 40 is sure to differ. At this pixel sy is 0 and x % 8 is
        // 0, so the mirrored value would have been 0.
        if (x == 16 && y == 7)
            return uint8_t(40);
        return uint8_t((sy * 8 + x % 8) % 32);
    });
    WriteBmpFixture(map, Path("mirror.bmp"));
    const CliResult planned =
        RunCli({"plan", Path("mirror.bmp"), "--size", "8", "--budget", "1", "--flips", "--out", Path("plan.json")});
    ASSERT_EQ(planned.ExitCode, 0) << planned.Err;
    const Json plan = Json::parse(planned.Out);
    ASSERT_EQ(plan["steps"].size(), 1u);
    // Turned upside down, Q matches P except for that one pixel; unturned, it would differ in far
    // more.
    EXPECT_EQ(plan["steps"][0]["flip"], "vertical");
    EXPECT_EQ(plan["steps"][0]["pixels"], 1);

    const CliResult merged = RunCli({"merge", Path("mirror.bmp"), Path("out.bmp"), "--plan", Path("plan.json")});
    ASSERT_EQ(merged.ExitCode, 0) << merged.Err;
    EXPECT_EQ(merged.Out, planned.Out);
    const Json info = Json::parse(RunCli({"info", Path("out.bmp"), "--flips"}).Out);
    // The third cell stays upside down after the merge, so two byte-exact tiles remain although
    // they form one class.
    EXPECT_EQ(info["tiles"]["8"]["distinct"], 2);
    EXPECT_EQ(info["tiles"]["8"]["with_flips"], 1);
}

TEST_F(CliMerge, RefusesFlipsForAPlanMadeWithoutThemAndAFlipsStepWithoutItsOrientation) {
    // A plan without orientations cannot serve a merge with flips. The clash lies in the options
    // given, hence status 2, whereas the damaged plan file further down ends with status 1.
    ASSERT_EQ(RunCli({"plan", MapPath(), "--size", "8", "--budget", "3", "--out", Path("plain.json")}).ExitCode, 0);
    const CliResult mixed = RunCli({"merge", MapPath(), Path("out.bmp"), "--plan", Path("plain.json"), "--flips"});
    EXPECT_EQ(mixed.ExitCode, 2);
    EXPECT_NE(mixed.Err.find("without --flips"), std::string::npos) << mixed.Err;

    ASSERT_EQ(
        RunCli({"plan", MapPath(), "--size", "8", "--budget", "2", "--flips", "--out", Path("flips.json")}).ExitCode,
        0);
    Json plan = Json::parse(Text(ReadFileBytes(Path("flips.json"))));
    // The plan still says flips is true, so the step now lacks a member that this setting makes
    // necessary. Editing a plan the tool wrote keeps everything else in it valid.
    plan["steps"][0].erase("flip");
    const std::string text = plan.dump();
    WriteFileBytes(Path("broken.json"), std::vector<uint8_t>(text.begin(), text.end()));
    const CliResult broken = RunCli({"merge", MapPath(), Path("out.bmp"), "--plan", Path("broken.json")});
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_NE(broken.Err.find("\"flip\""), std::string::npos) << broken.Err;
}

TEST_F(CliMerge, MergeKeepsTheMapsOwnColorsInTheReservedEntries) {
    // Pixels in entries 252 to 255: the merged map must show them as the input did.
    const TIndexedImage input = MakePicture(16, 8, [](int32_t x, int32_t y) {
        // Both tiles repeat 252 to 255 down their rows; the second has 9 in its top left pixel
        // where the first has 252. One differing pixel makes two tiles, and a budget of 1 forces
        // them to be merged.
        return static_cast<uint8_t>(x < 8 ? 252 + (y % 4) : (x == 8 && y == 0 ? 9 : 252 + (y % 4)));
    });
    WriteBmpFixture(input, Path("reserved.bmp"));

    const CliResult result = RunCli({"merge", Path("reserved.bmp"), Path("out.bmp"), "--size", "8", "--budget", "1"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const TIndexedImage output = ReadBmpFile(Path("out.bmp"));
    // Compares the whole palette: pixels that keep their index would still change colour if the
    // writer put other colours into these entries.
    EXPECT_EQ(output.Palette(), input.Palette());
    EXPECT_EQ(Json::parse(RunCli({"info", Path("out.bmp")}).Out)["tiles"]["8"]["distinct"], 1);
}

TEST_F(CliMerge, ReportNamesThePaletteTwinTheFlipAndTheUses) {
    const CliResult result = RunCli({"report", MapPath(), "--size", "8"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const Json report = Json::parse(result.Out);
    // Entries 3 and 5 share one colour, which is why a merge between tiles that differ in these
    // indices costs nothing.
    EXPECT_EQ(report["palette_duplicates"].dump(), R"([{"color":[0,200,0],"indices":[3,5]}])");
    // The numbers below fit together: three tiles used once, one used twice and one used three
    // times make 3 + 2 + 3 = 8 cells, and one mirrored pair among five tiles leaves four.
    EXPECT_EQ(report["tiles_used_once"], 3);
    EXPECT_EQ(report["uses_histogram"].dump(),
              R"([{"uses":"1","tiles":3},{"uses":"2","tiles":1},{"uses":"3-4","tiles":1}])");
    EXPECT_EQ(report["flips"].dump(), R"({"distinct":4,"pairs":[{"tile":0,"twin":4,"flip":"horizontal"}]})");
    EXPECT_EQ(report["offsets"]["current"].dump(), R"({"dx":0,"dy":0,"cells":8,"distinct":5})");
    EXPECT_EQ(report["offsets"]["best"].size(), 5u);
}

// A plan file that is no file to read at once ends the tool promptly with a
// message that says what it is, and nothing is written.
struct PlanFileCase {
    const char* Name;
    // Puts the object under test at the given path; called before the tool starts.
    std::function<void(const std::string& path)> Make;
    // Part of the expected error text, not the whole of it.
    const char* Message;
};

void PrintTo(const PlanFileCase& c, std::ostream* os) { *os << c.Name; }

// Does not derive from CliMerge, so the test makes its own folder and map.
class CliMergePlanFile : public ::testing::TestWithParam<PlanFileCase> {};

TEST_P(CliMergePlanFile, IsRefusedAtOnceWithoutWritingTheMap) {
    const PlanFileCase& c = GetParam();
    TempDir dir;
    WriteBmpFixture(hand::Map(), dir.Path("map.bmp"));
    c.Make(dir.Path("plan.json"));
    CliSetting setting;
    // Seconds. Opening a FIFO without a writer blocks and /dev/zero has no end, so a tool that
    // simply read the plan could hang the test run. If the alarm ends it, the exit code is -1 and
    // the check for 1 fails.
    setting.TimeLimit = 20;

    const CliResult result =
        RunCliWith({"merge", dir.Path("map.bmp"), dir.Path("out.bmp"), "--plan", dir.Path("plan.json")}, setting);

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // The quotation mark after the name shows that the path is quoted in the message.
    EXPECT_NE(result.Err.find("plan.json\""), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    // The full listing also catches temporary files, not just a finished out.bmp.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"map.bmp", "plan.json"}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CliMergePlanFile,
    ::testing::Values(
        PlanFileCase{"FifoWithoutWriter", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                     "not a regular file but a FIFO"},
        PlanFileCase{"LinkToDevZero",
                     [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
                     "not a regular file but a character device"},
        PlanFileCase{"Folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
                     "not a regular file but a folder"},
        // Sparse: a length far beyond any plan costs no disk.
        PlanFileCase{"FarLongerThanAnyPlan",
                     [](const std::string& path) {
                         // Begins like a JSON object, so the first byte gives no reason to refuse
                         // the file.
                         WriteFileBytes(path, {'{'});
                         // The cast comes before the shift because 1 << 32 does not fit an int.
                         // The result is 4294967296 bytes, 256 times the limit of 16777216.
                         ASSERT_EQ(truncate(path.c_str(), off_t(1) << 32), 0);
                     },
                     "is longer than a plan can be (at most 16777216 bytes)"}),
    [](const ::testing::TestParamInfo<PlanFileCase>& info) { return std::string(info.param.Name); });

// The limit on plan files must never refuse a plan the tool itself wrote.
TEST(CliPlanFileLimit, HoldsThePlanOfTheMostStepsWithEveryNumberAtItsWidest) {
    MergePlan plan;
    plan.TileSize = 16;
    // The minimum is the widest value in text because of its sign: -2147483648 takes 11 characters
    // where the maximum takes 10. For 64 bits it is 20 against 19. Such a plan makes no sense as a
    // plan; just its length counts here.
    plan.TileCount = std::numeric_limits<int32_t>::min();
    plan.Budget = plan.Reached = std::numeric_limits<int32_t>::min();
    plan.TotalDamage = std::numeric_limits<int64_t>::min();
    const int32_t widest = std::numeric_limits<int32_t>::min();
    MergeStep step;
    step.From = step.To = step.Pixels = step.TilesAfter = widest;
    step.FromCell = step.ToCell = {widest, widest};
    step.Cells = step.Damage = std::numeric_limits<int64_t>::min();
    // Each step removes one tile and at least one must remain, so MaxDistinctTiles tiles allow one
    // step fewer than that.
    plan.Steps.assign(size_t(MaxDistinctTiles - 1), step);

    // The added 1 stands for the line end after the JSON.
    EXPECT_LT(cli::JsonText(cli::PlanJson(plan)).size() + 1, cli::MaxPlanFileBytes);
}

struct BadInputCase {
    const char* Name;
    std::vector<std::string> Args;  // MAP, OUT and PLAN stand for files of the fixture
    std::string PlanText;           // written to PLAN when not empty
    // 2 when the options are wrong in themselves or together, 1 when they are fine but the plan
    // file is not.
    int ExitCode;
    const char* Message;
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.Name; }

class CliMergeBadInput : public ::testing::TestWithParam<BadInputCase> {};

// Wraps one step in a plan whose header fits the hand-made map of five tiles, so a refusal comes
// from the step or the tile size the caller chose.
std::string ValidPlanWith(const std::string& step, int tileSize = 8) {
    return R"({"tile_size":)" + std::to_string(tileSize) + R"(,"tile_count":5,"budget":4,"reached":4,"steps":[)" +
           step + R"(],"total_damage":0})";
}

TEST_P(CliMergeBadInput, ExitsWithTheStatusAndAMessageNamingTheProblem) {
    const BadInputCase& c = GetParam();
    TempDir dir;
    WriteBmpFixture(hand::Map(), dir.Path("map.bmp"));
    // With empty text no file is written, so PLAN then names a path that does not exist, as
    // PlanMissing needs.
    if (!c.PlanText.empty())
        WriteFileBytes(dir.Path("plan.json"), std::vector<uint8_t>(c.PlanText.begin(), c.PlanText.end()));
    // A copy, because the parameter is const and shared, while the folder's name is known only
    // now.
    std::vector<std::string> args = c.Args;
    for (std::string& arg : args) {
        if (arg == "MAP")
            arg = dir.Path("map.bmp");
        else if (arg == "OUT")
            arg = dir.Path("out.bmp");
        else if (arg == "PLAN")
            arg = dir.Path("plan.json");
    }

    const CliResult result = RunCli(args);

    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
    // Nothing may reach standard output on failure, so a script reading it never gets half a
    // result.
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    for (const std::string& name : dir.Names())
        EXPECT_NE(name, "out.bmp");
}

// The range cases sit just past an edge: 65 against 8 x 8 = 64 pixels, 257 against 16 x 16 = 256,
// and 2147483648 against the largest 32-bit int. The number of 23 digits does not fit 64 bits
// either, yet must be repeated in full. 0257 must be read as decimal and reported without its
// leading zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMergeBadInput,
    ::testing::Values(
        BadInputCase{"BudgetZero", {"plan", "MAP", "--budget", "0"}, "", 2, "--budget"},
        BadInputCase{"BudgetMissing", {"plan", "MAP"}, "", 2, "--budget"},
        BadInputCase{"MaxPixelsZero", {"suggest", "MAP", "--max-pixels", "0"}, "", 2, "--max-pixels"},
        BadInputCase{"MaxPixelsBeyondTheTile", {"suggest", "MAP", "--size", "8", "--max-pixels", "65"}, "", 2,
                     "--max-pixels must lie between 1 and 64"},
        BadInputCase{"LimitNotANumber", {"suggest", "MAP", "--limit", "ten"}, "", 2, "--limit"},
        BadInputCase{"BudgetBeyondTheRange", {"plan", "MAP", "--budget", "2147483648"}, "", 2,
                     "--budget: must be between 1 and 2147483647, not 2147483648"},
        BadInputCase{"LimitFarBeyondTheRange", {"suggest", "MAP", "--limit", "99999999999999999999999"}, "", 2,
                     "must be between 1 and 2147483647, not 99999999999999999999999"},
        BadInputCase{"MaxPixelsBeyondAnyTile", {"suggest", "MAP", "--max-pixels", "0257"}, "", 2,
                     "must be between 1 and 256, not 257"},
        BadInputCase{"MergeWithoutBudgetOrPlan", {"merge", "MAP", "OUT"}, "", 2, "--budget N or --plan"},
        BadInputCase{"MergeWithBudgetAndPlan", {"merge", "MAP", "OUT", "--budget", "2", "--plan", "PLAN"},
                     "{}", 2, "excludes"},
        BadInputCase{"PlanNotJson", {"merge", "MAP", "OUT", "--plan", "PLAN"}, "steps: none", 1,
                     "does not hold JSON"},
        BadInputCase{"PlanMissing", {"merge", "MAP", "OUT", "--plan", "PLAN"}, "", 1, "plan.json"},
        BadInputCase{"PlanWithoutSteps", {"merge", "MAP", "OUT", "--plan", "PLAN"}, R"({"tile_size":8,"budget":2})",
                     1, "\"steps\""},
        BadInputCase{"PlanNamesNoSuchTile", {"merge", "MAP", "OUT", "--plan", "PLAN"},
                     ValidPlanWith(R"({"from":7,"to":0,"from_cell":[3,0],"to_cell":[0,0]})"), 1, "names tile 7"},
        BadInputCase{"PlanTileNotAtItsCell", {"merge", "MAP", "OUT", "--plan", "PLAN"},
                     ValidPlanWith(R"({"from":2,"to":0,"from_cell":[1,0],"to_cell":[0,0]})"), 1, "another map"},
        BadInputCase{"PlanForAnotherTileSize", {"merge", "MAP", "OUT", "--size", "8", "--plan", "PLAN"},
                     ValidPlanWith(R"({"from":2,"to":0,"from_cell":[3,0],"to_cell":[0,0]})", 16), 1,
                     "16x16 tiles, not 8x8"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
