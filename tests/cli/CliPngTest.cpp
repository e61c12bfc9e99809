/*
 * Checks that the tool treats PNG and BMP files alike, on reading and on writing, by running the
 * same command on both formats and comparing the output or the decoded pictures. Two more tests
 * hold the refusals: a file name extension the tool does not know and a PNG cut short.
 */
#include "cli/CliTestSupport.h"

#include "imaging/PictureFile.h"
#include "imaging/PngWriter.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::test {
namespace {

// Two tiles of 8 x 8 side by side, the second used once more below.
TIndexedImage TwoTileMap() {
    // The top left cell holds diagonal stripes of 0 to 3; the other three cells are filled with 7,
    // which the stripes never use.
    return MakePicture(16, 16, [](int32_t x, int32_t y) { return uint8_t(x < 8 && y < 8 ? (x + y) % 4 : 7); });
}

TEST(CliPng, EveryCommandReadsAPngAsItReadsTheSameBitmap) {
    TempDir dir;
    WriteBmpFixture(TwoTileMap(), dir.Path("map.bmp"));
    WritePngFile(TwoTileMap(), dir.Path("map.png"));
    // Each entry is a command without its input file; the path goes in at position 1, between the
    // command's name and its options.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"info"}, {"tiles", "--size", "8"}}) {
        std::vector<std::string> fromBmp = command;
        fromBmp.insert(fromBmp.begin() + 1, dir.Path("map.bmp"));
        std::vector<std::string> fromPng = command;
        fromPng.insert(fromPng.begin() + 1, dir.Path("map.png"));
        const CliResult bmp = RunCli(fromBmp);
        const CliResult png = RunCli(fromPng);
        ASSERT_EQ(png.ExitCode, 0) << png.Err;
        EXPECT_EQ(png.Out, bmp.Out) << command[0];
    }
}

TEST(CliPng, ConvertAndSheetWriteThePngTheExtensionAsksFor) {
    TempDir dir;
    WriteBmpFixture(TwoTileMap(), dir.Path("map.bmp"));
    ASSERT_EQ(RunCli({"convert", dir.Path("map.bmp"), dir.Path("out.png")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"convert", dir.Path("map.bmp"), dir.Path("out.bmp")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"tiles", dir.Path("map.bmp"), "--size", "8", "--sheet", dir.Path("sheet.png")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"tiles", dir.Path("map.bmp"), "--size", "8", "--sheet", dir.Path("sheet.bmp")}).ExitCode, 0);

    for (const char* name : {"out", "sheet"}) {
        const std::vector<uint8_t> png = ReadFileBytes(dir.Path(std::string(name) + ".png"));
        ASSERT_GE(png.size(), 8u);
        // A PNG signature has the letters PNG in bytes 1 to 3. Without this look at the raw bytes,
        // a bitmap stored under the wrong extension might go unnoticed.
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << name;
        const TIndexedImage fromPng = ReadPictureFile(dir.Path(std::string(name) + ".png"));
        const TIndexedImage fromBmp = ReadPictureFile(dir.Path(std::string(name) + ".bmp"));
        // Indices and palette are compared separately, since equal colours could hide renumbered
        // indices.
        EXPECT_EQ(test::IndexRows(fromPng), test::IndexRows(fromBmp)) << name;
        EXPECT_EQ(fromPng.Palette(), fromBmp.Palette()) << name;
    }
}

TEST(CliPng, UnknownExtensionIsStillRefused) {
    TempDir dir;
    // The content is a sound PNG, so the name alone must cause the refusal.
    WritePngFile(TwoTileMap(), dir.Path("map.gif"));
    const CliResult result = RunCli({"info", dir.Path("map.gif")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("unknown file name extension"), std::string::npos) << result.Err;
}

TEST(CliPng, DamagedPngExitsOneNamingTheFile) {
    TempDir dir;
    std::vector<uint8_t> bytes = EncodePng(TwoTileMap());
    // The first half keeps the signature, so the file is recognised as PNG and fails later, in
    // decoding.
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(dir.Path("broken.png"), bytes);
    const CliResult result = RunCli({"info", dir.Path("broken.png")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(dir.Path("broken.png")), std::string::npos) << result.Err;
}

}  // namespace
}  // namespace quarvel::test
