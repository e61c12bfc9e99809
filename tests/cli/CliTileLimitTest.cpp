#include "cli/CliTestSupport.h"

#include "tiles/SliceMap.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quarvel::test {
namespace {

// 2056 x 2048 at 8 x 8 is 257 x 256 = 65792 cells, each carrying its own
// number in its first three pixels: more distinct tiles than a grid entry can
// number. At 16 x 16 the same picture has 128 x 128 distinct cells.
TIndexedImage AllDistinctAt8() {
    return MakePicture(2056, 2048, [](int32_t x, int32_t y) {
        if (y % 8 != 0 || x % 8 > 2)
            return uint8_t(0);
        const int32_t cell = (y / 8) * 257 + x / 8;
        return uint8_t(cell >> (8 * (x % 8)));
    });
}

std::string TileLimitMessage(const TIndexedImage& map) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = 8;
    try {
        SliceMap(state, map);
    } catch (const TileLimitError& error) {
        return error.what();
    }
    return "";
}

class CliTileLimit : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const TIndexedImage map = AllDistinctAt8();
        limitMessage_ = TileLimitMessage(map);
        WriteBmpFixture(map, dir_->Path("huge.bmp"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string MapPath() { return dir_->Path("huge.bmp"); }

    static inline TempDir* dir_ = nullptr;
    static inline std::string limitMessage_;
};

TEST_F(CliTileLimit, InfoReportsNullAndTheReasonForTheSizeOverTheLimit) {
    ASSERT_FALSE(limitMessage_.empty()) << "the fixture must exceed the limit";
    ASSERT_EQ(limitMessage_.find_first_of("\"\\\n"), std::string::npos) << "message needs escaping: " << limitMessage_;

    const CliResult result = RunCli({"info", MapPath()});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out,
              R"({"width":2056,"height":2048,"core_header":false,"top_down":false,"x_pels_per_meter":0,)"
              R"("y_pels_per_meter":0,"colors":{"source":256,"method":"exact"},)"
              R"("tiles":{"8":{"cells":65792,"distinct":null,"error":")" +
                  limitMessage_ + R"("},"16":{"cells":16384,"distinct":16384}}})" + "\n");
}

TEST_F(CliTileLimit, TilesOverTheLimitExitsOneWithTheReason) {
    const CliResult result = RunCli({"tiles", MapPath(), "--size", "8"});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Out.empty()) << result.Out.substr(0, 200);
    EXPECT_NE(result.Err.find(limitMessage_), std::string::npos) << result.Err;
}

// The editor refuses to open this map at 8 pixels, so convert (what the
// editor exports right after opening it) refuses it too, with the same
// message, and writes nothing; at 16 pixels both take it.
TEST_F(CliTileLimit, ConvertRefusesAMapTheEditorRefusesAtThatSize) {
    TempDir out;
    const CliResult refused = RunCli({"convert", MapPath(), out.Path("out.bmp"), "--size", "8"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find(limitMessage_), std::string::npos) << refused.Err;
    EXPECT_FALSE(std::filesystem::exists(out.Path("out.bmp")));

    const CliResult taken = RunCli({"convert", MapPath(), out.Path("out.bmp")});
    EXPECT_EQ(taken.ExitCode, 0) << taken.Err;
    EXPECT_EQ(ReadFileBytes(out.Path("out.bmp")), ReadFileBytes(MapPath()));
}

}  // namespace
}  // namespace quarvel::test
