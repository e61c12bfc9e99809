/*
 * Checks what the tool prints when asked for help and when called wrongly. Help belongs on
 * standard output with exit status 0; misuse puts the usage text on standard error, exits with 2
 * and leaves no file behind. Some expectations are fixed strings, but one test reads the options
 * out of each command's own help and looks for them in the general one, so the two texts are held
 * against each other.
 */
#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quarvel::test {
namespace {

TEST(CliUsage, HelpGoesToStdoutAndSucceeds) {
    const CliResult result = RunCli({"--help"});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    // Each string may appear anywhere in the output. The last one also fixes the six-space indent
    // of a description line, which the next test relies on to find where a synopsis ends.
    for (const char* line : {"usage: quarvel-cli", "quarvel-cli info FILE [--colors quantize|fixed] [--flips]",
                             "quarvel-cli convert IN OUT [--size 8|16]",
                             "quarvel-cli tiles FILE [--size 8|16] [--colors quantize|fixed] [--sheet FILE]",
                             "quarvel-cli plan MAP --budget N [--size 8|16]",
                             "      Write OUT as the editor's export would right after importing IN.\n"})
        EXPECT_NE(result.Out.find(line), std::string::npos) << line;
}

// The overview is made from the commands themselves: every option a
// command's own --help lists appears in the overview too.
TEST(CliUsage, TheOverviewNamesEveryOptionOfEveryCommand) {
    const std::string overview = RunCli({"--help"}).Out;
    // The list is written out by hand, here and again in the Commands suite below; a new command
    // has to be added to both to be covered.
    for (const char* command : {"info", "convert", "tiles", "suggest", "plan", "merge", "report", "export-tiled"}) {
        const std::string own = RunCli({command, "--help"}).Out;
        // The space after the name keeps a command from matching a longer one that starts the same
        // way.
        const size_t from = overview.find(std::string("quarvel-cli ") + command + " ");
        // Must hold before the search goes on: `from` is the start of both the scan and the
        // substring below.
        ASSERT_NE(from, std::string::npos) << command;
        // The synopsis runs until the description, indented by six spaces.
        size_t to = from;
        // The searched text is 7 characters long, so overview[to + 7] is the first character after
        // the six spaces. Another space there means a deeper indent, a wrapped synopsis line, and
        // the search moves on. If no description follows, `to` ends as npos and the synopsis runs
        // to the end of the text.
        do
            to = overview.find("\n      ", to + 1);
        while (to != std::string::npos && overview[to + 7] == ' ');
        const std::string synopsis = overview.substr(from, to - from);
        std::istringstream lines(own);
        for (std::string line; std::getline(lines, line);) {
            // Searching backwards from position 0 can match nowhere but at the start, which makes
            // this a prefix test.
            if (line.rfind("  --", 0) != 0)
                continue;  // not an option's own line
            // Cuts from the dashes to the next space: in "  --size N" the space is at 8, and 8 - 2
            // = 6 characters give "--size". Without a space the rest of the line is taken.
            const std::string option = line.substr(2, line.find(' ', 2) - 2);
            // Requiring a space or a bracket after the name stops a longer option from standing in
            // for a shorter one. "--size 8|16]" matches by the space, "--flips]" by the bracket.
            const bool named = synopsis.find(option + " ") != std::string::npos ||
                               synopsis.find(option + "]") != std::string::npos;
            EXPECT_TRUE(named) << command << " " << option << " in " << synopsis;
        }
    }
}

class CliCommandHelp : public testing::TestWithParam<const char*> {};

TEST_P(CliCommandHelp, ListsTheCommandsOwnOptionsOnStdout) {
    const CliResult result = RunCli({GetParam(), "--help"});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    // The search is case-sensitive: a command's own help starts with "Usage:", the general one
    // with "usage:". The last check makes sure that the general text was not printed in its place.
    EXPECT_NE(result.Out.find(std::string("Usage: quarvel-cli ") + GetParam()), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find("usage: quarvel-cli COMMAND"), std::string::npos) << result.Out;
}

// GoogleTest allows letters, digits and underscores in test names, so "export-tiled" could not be
// one; without a name function the cases go by their index.
INSTANTIATE_TEST_SUITE_P(Commands, CliCommandHelp,
                         testing::Values("info", "convert", "tiles", "suggest", "plan", "merge", "report",
                                         "export-tiled"));

struct MisuseCase {
    const char* Name;
    std::vector<std::string> Args;  // "MAP" stands for a readable map file, "OUT.tmx" for one in its folder
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.Name; }

class CliMisuse : public testing::TestWithParam<MisuseCase> {};

// A readable map is passed wherever one belongs, so that only the misuse
// itself can be the reason for the exit status.
TEST_P(CliMisuse, PrintsUsageOnStderrAndExitsTwo) {
    TempDir dir;
    // 32 pixels divide evenly by both tile sizes, so the map itself gives no cause for refusal at
    // 8 or at 16.
    WriteBmpFixture(MakePicture(32, 32, [](int32_t x, int32_t y) { return uint8_t(x ^ y); }), dir.Path("map.bmp"));
    std::vector<std::string> args = GetParam().Args;
    // Works on a copy of the case's arguments and replaces whole arguments only.
    for (std::string& arg : args)
        if (arg == "MAP")
            arg = dir.Path("map.bmp");
        else if (arg == "OUT.tmx")
            arg = dir.Path("out.tmx");

    const CliResult result = RunCli(args);

    // Status 2 sets misuse apart from a well-formed command that fails while running, which exits
    // with 1 in the `tiles` tests.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("usage: quarvel-cli"), std::string::npos) << result.Err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"map.bmp"}));
}

// The column values probe the number parser from several sides: zero, a negative, a trailing unit,
// a number too large even for 64 bits, and 65537, which parses well but is over the permitted
// width. An empty value after --grid counts as misuse just like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMisuse,
    testing::Values(MisuseCase{"NoCommand", {}}, MisuseCase{"UnknownCommand", {"frobnicate", "MAP"}},
                    MisuseCase{"InfoWithoutFile", {"info"}}, MisuseCase{"InfoWithTwoFiles", {"info", "MAP", "MAP"}},
                    MisuseCase{"InfoWithOption", {"info", "--verbose", "MAP"}},
                    MisuseCase{"ConvertWithOneFile", {"convert", "MAP"}},
                    MisuseCase{"ConvertWithThreeFiles", {"convert", "MAP", "MAP", "MAP"}},
                    MisuseCase{"TilesWithoutFile", {"tiles", "--size", "8"}},
                    MisuseCase{"TilesWithTwoFiles", {"tiles", "MAP", "MAP"}},
                    MisuseCase{"SizeTwelve", {"tiles", "MAP", "--size", "12"}},
                    MisuseCase{"SizeNotANumber", {"tiles", "MAP", "--size", "big"}},
                    MisuseCase{"SizeWithoutValue", {"tiles", "MAP", "--size"}},
                    MisuseCase{"ColumnsZero", {"tiles", "MAP", "--columns", "0"}},
                    MisuseCase{"ColumnsNegative", {"tiles", "MAP", "--columns", "-3"}},
                    MisuseCase{"ColumnsWithUnit", {"tiles", "MAP", "--columns", "4px"}},
                    MisuseCase{"ColumnsHuge", {"tiles", "MAP", "--columns", "99999999999999999999"}},
                    MisuseCase{"ColumnsWiderThanAReadableSheet", {"tiles", "MAP", "--columns", "65537"}},
                    MisuseCase{"SheetWithoutValue", {"tiles", "MAP", "--sheet"}},
                    MisuseCase{"GridWithEmptyValue", {"tiles", "MAP", "--grid", ""}},
                    MisuseCase{"UnknownOption", {"tiles", "MAP", "--colour", "red"}},
                    MisuseCase{"ExportTiledWithoutOut", {"export-tiled", "MAP"}},
                    MisuseCase{"ExportTiledSizeTwelve", {"export-tiled", "MAP", "OUT.tmx", "--size", "12"}},
                    MisuseCase{"ExportTiledColumnsZero", {"export-tiled", "MAP", "OUT.tmx", "--columns", "0"}},
                    MisuseCase{"ExportTiledWiderThanAReadableTileset",
                                {"export-tiled", "MAP", "OUT.tmx", "--columns", "65537"}}),
    [](const testing::TestParamInfo<MisuseCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
