/*
 * Runs export-tiled and parses what it writes, in the XML form and in the JSON form that a .tmj
 * name selects. The tileset picture takes its name from the map file and lands beside it. A map
 * that cannot be read must leave neither of the two.
 */
#include "cli/CliTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::test {
namespace {

TEST(CliExportTiled, WritesTheMapAndItsTilesetAndDescribesThem) {
    TempDir dir;
    const CliResult result = RunCli({"export-tiled", SampleMapPath(), dir.Path("sample.tmx")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"sample-tileset.png", "sample.tmx"}));
    const nlohmann::json json = nlohmann::json::parse(result.Out);
    EXPECT_EQ(json.at("map"), dir.Path("sample.tmx"));
    EXPECT_EQ(json.at("tileset_picture"), dir.Path("sample-tileset.png"));
    // No --size is given here, so 16 is the default; 32 x 24 such cells cover 512 x 384 pixels.
    EXPECT_EQ(json.at("tile_size"), 16);
    EXPECT_EQ(json.at("cells_x"), 32);
    EXPECT_EQ(json.at("cells_y"), 24);
    const std::vector<uint8_t> tmx = ReadFileBytes(dir.Path("sample.tmx"));
    const std::string text(tmx.begin(), tmx.end());
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<data encoding=\"csv\">"), std::string::npos);
}

TEST(CliExportTiled, JsonFormWhenTheNameEndsInTmjAndANoteForTheStrips) {
    TempDir dir;
    // 3 x 2 cells of 8 pixels and 2 pixels over at the right.
    WriteBmpFixture(MakePicture(26, 16, [](int32_t x, int32_t y) { return uint8_t((x / 8 + y / 8) % 3); }),
                    dir.Path("map.bmp"));
    const CliResult result = RunCli({"export-tiled", dir.Path("map.bmp"), dir.Path("map.tmj"), "--size", "8"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err,
              "quarvel-cli: Note: the rightmost 2 pixel columns of the map do not fill a whole 8 x 8 cell and are "
              "not part of the Tiled map.\n");
    const std::vector<uint8_t> bytes = ReadFileBytes(dir.Path("map.tmj"));
    const nlohmann::json map = nlohmann::json::parse(bytes.begin(), bytes.end());
    EXPECT_EQ(map.at("width"), 3);
    EXPECT_EQ(map.at("height"), 2);
    // The tile numbers start at 1, since Tiled keeps 0 for an empty cell. The picture's rows are 0
    // 1 2 and 1 2 0, which become 1 2 3 and 2 3 1; the two columns left over add nothing.
    EXPECT_EQ(map.at("layers").at(0).at("data"), (std::vector<int>{1, 2, 3, 2, 3, 1}));
    // The image is a bare file name, so the map and its tileset can be moved together.
    EXPECT_EQ(map.at("tilesets").at(0).at("image"), "map-tileset.png");
}

TEST(CliExportTiled, UnreadableMapExitsOneAndWritesNothing) {
    TempDir dir;
    const CliResult result = RunCli({"export-tiled", dir.Path("missing.png"), dir.Path("out.tmx")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("missing.png"), std::string::npos) << result.Err;
    EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace quarvel::test
