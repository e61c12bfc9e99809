/*
 * Checks the one-line JSON report of the info command against pictures whose tile and colour
 * counts can be worked out by hand. Most tests write a picture into a temporary folder, run the
 * command once or more and compare its standard output, in full or by a fragment. Edge strips that
 * do not fill a cell never count as cells. Failures are told apart by exit code: 1 for a file that
 * cannot be read, 2 for a wrong option value.
 */
#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// 40 x 24: uniform 8 x 8 blocks in three indices, so 15 cells with 3 distinct
// tiles at 8, and two different 16 x 16 cells (the bottom 8 rows are an edge strip).
TIndexedImage InfoPicture() {
    // The block value is the sum of block column and row modulo 3. The first 16 x 16 cell is thus
    // 0 1 over 1 2 and the second 2 0 over 0 1, which makes them differ. The right 8 columns are
    // left over at that size, as 40 / 16 is 2.
    return MakePicture(40, 24, [](int32_t x, int32_t y) { return uint8_t(20 + (x / 8 + y / 8) % 3); });
}

// Expected holds the whole output line without its newline, which the test adds.
struct TraitsCase {
    const char* Name;
    bool CoreHeader;
    bool TopDown;
    int32_t XPels;
    int32_t YPels;
    const char* Expected;
};

void PrintTo(const TraitsCase& c, std::ostream* os) { *os << c.Name; }

class CliInfoTraits : public testing::TestWithParam<TraitsCase> {};

TEST_P(CliInfoTraits, PrintsSizeTraitsAndTileCountsOnOneLine) {
    const TraitsCase& c = GetParam();
    TempDir dir;
    TIndexedImage picture = InfoPicture();
    picture.CoreHeader = c.CoreHeader;
    picture.TopDown = c.TopDown;
    picture.XPelsPerMeter = c.XPels;
    picture.YPelsPerMeter = c.YPels;
    WriteBmpFixture(picture, dir.Path("map.bmp"));

    const CliResult result = RunCli({"info", dir.Path("map.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    // A comparison of the full text also fixes the key order and the lack of spaces, which a
    // parsed comparison would let through.
    EXPECT_EQ(result.Out, std::string(c.Expected) + "\n");
    EXPECT_EQ(result.Err, "");
}

// All three cases use the same picture, so their colour and tile parts are identical; just the
// header flags and the resolution vary. The name generator must return unique names of letters,
// digits or underscores, as they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Forms, CliInfoTraits,
    testing::Values(
        TraitsCase{"InfoHeaderBottomUp", false, false, 2835, 3780,
                    R"({"width":40,"height":24,"core_header":false,"top_down":false,"x_pels_per_meter":2835,)"
                    R"("y_pels_per_meter":3780,"colors":{"source":3,"method":"exact"},)"
                    R"("tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"},
        // A core header has no resolution fields, so none survives the round trip.
        TraitsCase{"CoreHeader", true, false, 2835, 3780,
                    R"({"width":40,"height":24,"core_header":true,"top_down":false,"x_pels_per_meter":0,)"
                    R"("y_pels_per_meter":0,"colors":{"source":3,"method":"exact"},)"
                    R"("tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"},
        TraitsCase{"TopDown", false, true, 1000, 2000,
                    R"({"width":40,"height":24,"core_header":false,"top_down":true,"x_pels_per_meter":1000,)"
                    R"("y_pels_per_meter":2000,"colors":{"source":3,"method":"exact"},)"
                    R"("tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"}),
    [](const testing::TestParamInfo<TraitsCase>& info) { return std::string(info.param.Name); });

TEST(CliInfo, ZeroLengthBitmapIsAnEmptyMap) {
    TempDir dir;
    // No bytes at all is a valid 0 x 0 map, unlike the four-byte file in the unreadable cases
    // below, which has a signature but no complete header.
    WriteFileBytes(dir.Path("empty.bmp"), {});

    const CliResult result = RunCli({"info", dir.Path("empty.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              R"({"width":0,"height":0,"core_header":false,"top_down":false,"x_pels_per_meter":0,)"
              R"("y_pels_per_meter":0,"colors":{"source":0,"method":"exact"},)"
              R"("tiles":{"8":{"cells":0,"distinct":0},"16":{"cells":0,"distinct":0}}})"
              "\n");
}

TEST(CliInfo, PictureSmallerThanATileHasNoCells) {
    TempDir dir;
    // The height would give 12 rows of 8, but 7 / 8 is 0 columns, so there are no cells. Both
    // sizes are still listed, with zeros.
    WriteBmpFixture(MakePicture(7, 100, [](int32_t x, int32_t y) { return uint8_t(x + y); }), dir.Path("thin.bmp"));

    const CliResult result = RunCli({"info", dir.Path("thin.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find(R"("tiles":{"8":{"cells":0,"distinct":0},"16":{"cells":0,"distinct":0}})"),
              std::string::npos)
        << result.Out;
}

// A true-colour map says how many colours it had and how they were indexed;
// --colors fixed gives the fixed palette, exactly as before the quantiser.
TEST(CliInfo, SaysHowATrueColourMapWasIndexed) {
    TempDir dir;
    struct ColorsCase {
        int Colors;
        std::vector<std::string> Option;
        const char* Expected;
    };
    // 40 colours fit the palette, so the method is exact even when the fixed palette is asked for;
    // the option matters only at 300. The second and fourth cases give the same result as the ones
    // without an option.
    for (const ColorsCase& c : {ColorsCase{40, {}, R"("colors":{"source":40,"method":"exact"})"},
                                ColorsCase{40, {"--colors", "fixed"}, R"("colors":{"source":40,"method":"exact"})"},
                                ColorsCase{300, {}, R"("colors":{"source":300,"method":"quantized"})"},
                                ColorsCase{300, {"--colors", "quantize"}, R"("colors":{"source":300,"method":"quantized"})"},
                                ColorsCase{300, {"--colors", "fixed"}, R"("colors":{"source":300,"method":"fixed"})"}}) {
        const std::string path = dir.Path("art" + std::to_string(c.Colors) + ".bmp");
        WriteFileBytes(path, TrueColorBmp(64, 32, c.Colors));
        std::vector<std::string> args{"info", path};
        // The option follows the path here, while the flips test puts its option first, so both
        // orders are covered.
        args.insert(args.end(), c.Option.begin(), c.Option.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_NE(result.Out.find(c.Expected), std::string::npos) << result.Out;
    }
    // Uses the file left by the last loop cases, so the option value is the only thing that can be
    // refused.
    const CliResult wrong = RunCli({"info", dir.Path("art300.bmp"), "--colors", "dither"});
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_NE(wrong.Err.find("must be quantize or fixed, not 'dither'"), std::string::npos) << wrong.Err;
}

// With --flips the counts give the tiles that differ only by a flip once.
TEST(CliInfo, FlipsCountMirroredTilesOnce) {
    TempDir dir;
    // 8-pixel cells: a tile and its mirror left-right, top-bottom and both.
    WriteBmpFixture(MakePicture(32, 8,
                                [](int32_t x, int32_t y) {
                                    // The cell number serves as two bits: 1 mirrors left to right,
                                    // 2 mirrors top to bottom. The 64 values of a cell all differ,
                                    // so no mirror image equals another: the top left pixel is 0,
                                    // 7, 56 and 63 in cells 0 to 3.
                                    const int how = x / 8;
                                    const int32_t sx = (how & 1) ? 7 - x % 8 : x % 8;
                                    const int32_t sy = (how & 2) ? 7 - y : y;
                                    return uint8_t(sy * 8 + sx);
                                }),
                    dir.Path("mirrors.bmp"));
    const CliResult plain = RunCli({"info", dir.Path("mirrors.bmp")});
    EXPECT_NE(plain.Out.find(R"("8":{"cells":4,"distinct":4})"), std::string::npos) << plain.Out;
    const CliResult flips = RunCli({"info", "--flips", dir.Path("mirrors.bmp")});
    EXPECT_EQ(flips.ExitCode, 0) << flips.Err;
    // The byte-exact count stays at 4 under --flips; the class count is added beside it.
    EXPECT_NE(flips.Out.find(R"("8":{"cells":4,"distinct":4,"with_flips":1})"), std::string::npos) << flips.Out;
}

// Create separates a missing file from an empty one, which Content alone could not do, and an
// empty .bmp is readable.
struct UnreadableCase {
    const char* Name;
    const char* FileName;
    std::vector<uint8_t> Content;  // empty with Create false: the file does not exist
    bool Create;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.Name; }

class CliInfoUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(CliInfoUnreadable, ExitsOneWithTheMessageOnStderr) {
    const UnreadableCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Path(c.FileName);
    if (c.Create)
        WriteFileBytes(path, c.Content);

    const CliResult result = RunCli({"info", path});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.FileName), std::string::npos) << result.Err;
    // A usage text would mean that the command line was refused; here the arguments are right and
    // just the file fails.
    EXPECT_EQ(result.Err.find("usage:"), std::string::npos) << result.Err;
}

// The contents fail at different depths: no BM signature, a signature with the header cut off
// after four bytes, and two bytes under a .png name that are no PNG signature.
INSTANTIATE_TEST_SUITE_P(
    Causes, CliInfoUnreadable,
    testing::Values(UnreadableCase{"Missing", "missing.bmp", {}, false},
                    UnreadableCase{"NotABitmap", "text.bmp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd',
                                                                 '!', '!', '!', '!', '!'}, true},
                    UnreadableCase{"HeaderCutShort", "short.bmp", {'B', 'M', 0, 0}, true},
                    UnreadableCase{"UnknownExtension", "map.png", {'B', 'M'}, true}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
