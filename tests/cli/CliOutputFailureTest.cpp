#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// 256 x 256 in two alternating 8 x 8 tiles: 1024 cells, so the grid CSV
// (about 2 KB) and the sheet (over 2 KB) outgrow a 1500-byte file limit while
// the printed JSON stays far below it.
TIndexedImage CheckerMap() {
    return MakePicture(256, 256, [](int32_t x, int32_t y) { return uint8_t((x / 8 + y / 8) % 2 == 0 ? 3 : 4); });
}

struct StdoutCase {
    const char* Name;
    std::vector<std::string> Args;  // MAP stands for the map's path
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.Name; }

class CliFullOutput : public testing::TestWithParam<StdoutCase> {};

// Output that cannot be written is a failure, not a success with nothing shown.
TEST_P(CliFullOutput, ExitsOneWithTheReasonOnStandardError) {
    TempDir dir;
    WriteBmpFixture(CheckerMap(), dir.Path("map.bmp"));
    std::vector<std::string> args = GetParam().Args;
    for (std::string& arg : args)
        if (arg == "MAP")
            arg = dir.Path("map.bmp");

    const CliResult result = RunCliWith(args, CliSetting{"/dev/full", 0});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "quarvel-cli: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFullOutput,
                         testing::Values(StdoutCase{"Info", {"info", "MAP"}},
                                         StdoutCase{"Tiles", {"tiles", "MAP", "--size", "8"}},
                                         StdoutCase{"Help", {"--help"}}),
                         [](const testing::TestParamInfo<StdoutCase>& info) { return std::string(info.param.Name); });

TEST(CliFullOutput, OutputThatReachesItsDestinationIsASuccess) {
    TempDir dir;
    WriteBmpFixture(CheckerMap(), dir.Path("map.bmp"));

    const CliResult result = RunCliWith({"info", dir.Path("map.bmp")}, CliSetting{"/dev/null", 0});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
}

struct FileCase {
    const char* Name;
    const char* Option;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

class CliFileWriteFailure : public testing::TestWithParam<FileCase> {};

// A file the tool writes that cannot be written whole is an error, and no
// part of it is left behind (nor any temporary file).
TEST_P(CliFileWriteFailure, ExitsOneAndLeavesNoFile) {
    TempDir dir;
    WriteBmpFixture(CheckerMap(), dir.Path("map.bmp"));

    const CliResult result = RunCliWith({"tiles", dir.Path("map.bmp"), "--size", "8", GetParam().Option,
                                          dir.Path("out")},
                                         CliSetting{"", 1500});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(dir.Path("out")), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("too large"), std::string::npos) << result.Err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"map.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Files, CliFileWriteFailure,
                         testing::Values(FileCase{"Sheet", "--sheet"}, FileCase{"Grid", "--grid"}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
