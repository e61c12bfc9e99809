#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// 40 x 24: uniform 8 x 8 blocks in three indices, so 15 cells with 3 distinct
// tiles at 8, and two different 16 x 16 cells (the bottom 8 rows are an edge strip).
TIndexedImage InfoPicture() {
    return MakePicture(40, 24, [](int32_t x, int32_t y) { return uint8_t(20 + (x / 8 + y / 8) % 3); });
}

struct TTraitsCase {
    const char* Name;
    bool CoreHeader;
    bool TopDown;
    int32_t XPels;
    int32_t YPels;
    const char* Expected;
};

void PrintTo(const TTraitsCase& c, std::ostream* os) { *os << c.Name; }

class CliInfoTraits : public testing::TestWithParam<TTraitsCase> {};

TEST_P(CliInfoTraits, PrintsSizeTraitsAndTileCountsOnOneLine) {
    const TTraitsCase& c = GetParam();
    TTempDir dir;
    TIndexedImage picture = InfoPicture();
    picture.CoreHeader = c.CoreHeader;
    picture.TopDown = c.TopDown;
    picture.XPelsPerMeter = c.XPels;
    picture.YPelsPerMeter = c.YPels;
    WriteBmpFixture(picture, dir.Path("map.bmp"));

    const TCliResult result = RunCli({"info", dir.Path("map.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, std::string(c.Expected) + "\n");
    EXPECT_EQ(result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CliInfoTraits,
    testing::Values(
        TTraitsCase{"InfoHeaderBottomUp", false, false, 2835, 3780,
                    R"({"width":40,"height":24,"core_header":false,"top_down":false,"x_pels_per_meter":2835,)"
                    R"("y_pels_per_meter":3780,"tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"},
        // A core header has no resolution fields, so none survives the round trip.
        TTraitsCase{"CoreHeader", true, false, 2835, 3780,
                    R"({"width":40,"height":24,"core_header":true,"top_down":false,"x_pels_per_meter":0,)"
                    R"("y_pels_per_meter":0,"tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"},
        TTraitsCase{"TopDown", false, true, 1000, 2000,
                    R"({"width":40,"height":24,"core_header":false,"top_down":true,"x_pels_per_meter":1000,)"
                    R"("y_pels_per_meter":2000,"tiles":{"8":{"cells":15,"distinct":3},"16":{"cells":2,"distinct":2}}})"}),
    [](const testing::TestParamInfo<TTraitsCase>& info) { return std::string(info.param.Name); });

TEST(CliInfo, ZeroLengthBitmapIsAnEmptyMap) {
    TTempDir dir;
    WriteFileBytes(dir.Path("empty.bmp"), {});

    const TCliResult result = RunCli({"info", dir.Path("empty.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              R"({"width":0,"height":0,"core_header":false,"top_down":false,"x_pels_per_meter":0,)"
              R"("y_pels_per_meter":0,"tiles":{"8":{"cells":0,"distinct":0},"16":{"cells":0,"distinct":0}}})"
              "\n");
}

TEST(CliInfo, PictureSmallerThanATileHasNoCells) {
    TTempDir dir;
    WriteBmpFixture(MakePicture(7, 100, [](int32_t x, int32_t y) { return uint8_t(x + y); }), dir.Path("thin.bmp"));

    const TCliResult result = RunCli({"info", dir.Path("thin.bmp")});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Out.find(R"("tiles":{"8":{"cells":0,"distinct":0},"16":{"cells":0,"distinct":0}})"),
              std::string::npos)
        << result.Out;
}

struct TUnreadableCase {
    const char* Name;
    const char* FileName;
    std::vector<uint8_t> Content;  // empty with Create false: the file does not exist
    bool Create;
};

void PrintTo(const TUnreadableCase& c, std::ostream* os) { *os << c.Name; }

class CliInfoUnreadable : public testing::TestWithParam<TUnreadableCase> {};

TEST_P(CliInfoUnreadable, ExitsOneWithTheMessageOnStderr) {
    const TUnreadableCase& c = GetParam();
    TTempDir dir;
    const std::string path = dir.Path(c.FileName);
    if (c.Create)
        WriteFileBytes(path, c.Content);

    const TCliResult result = RunCli({"info", path});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.FileName), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find("usage:"), std::string::npos) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CliInfoUnreadable,
    testing::Values(TUnreadableCase{"Missing", "missing.bmp", {}, false},
                    TUnreadableCase{"NotABitmap", "text.bmp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd',
                                                                 '!', '!', '!', '!', '!'}, true},
                    TUnreadableCase{"HeaderCutShort", "short.bmp", {'B', 'M', 0, 0}, true},
                    TUnreadableCase{"UnknownExtension", "map.png", {'B', 'M'}, true}),
    [](const testing::TestParamInfo<TUnreadableCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel::test
