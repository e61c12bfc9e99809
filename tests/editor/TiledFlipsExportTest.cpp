/*
 * Builds a picture out of mirrored tiles, exports it as a Tiled map with flips turned on, and
 * checks that the map still draws the same pixels from fewer tiles. The first test reads the .tmx
 * text and the .tmj JSON back into the same plain structure, renders the .tmx reading against the
 * source picture and compares the cell numbers of the two forms. The second leaves the drawing to
 * the external tmxrasterizer program and compares colours pixel by pixel. Exports go to a
 * temporary folder that is deleted with its object.
 */
#include "editor/TiledMapExport.h"
#include "imaging/PngReader.h"
#include "support/TiledRender.h"
#include "tiles/CutMap.h"
#include "tiles/FlipClasses.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace quarvel {
namespace {

// 6 x 4 cells of 8 pixels made of two asymmetric tiles and their mirrors in
// every orientation, plus one symmetric tile: 13 distinct tiles, 3 with flips.
TIndexedImage MirroredMap() {
    TIndexedImage map;
    map.Resize(6 * 8, 4 * 8);
    PaletteColors palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 11)};
    map.WritePalette(palette);
    for (int32_t cy = 0; cy < 4; ++cy)
        for (int32_t cx = 0; cx < 6; ++cx) {
            const int cell = cy * 6 + cx;
            const int base = cell % 3;  // 0 and 1 asymmetric, 2 symmetric
            // The orientation changes every three cells, so each base tile meets all four within
            // 12 cells, and the 24 cells go through the cycle twice. Cell 10 has base 1 and
            // orientation 3, which mirrors both x and y.
            const int how = cell / 3 % 4;
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x) {
                    const int32_t sx = (how & 1) ? 7 - x : x;
                    const int32_t sy = (how & 2) ? 7 - y : y;
                    // Base 2 depends only on the distances from the tile's centre lines: sx = 0
                    // and sx = 7 both give 7, so mirroring leaves it unchanged. Bases 0 and 1 give
                    // each of their 64 pixels its own index, so every mirror of them is a
                    // different tile.
                    const uint8_t index = base == 2 ? uint8_t(40 + std::abs(2 * sx - 7) * std::abs(2 * sy - 7) % 9)
                                                    : uint8_t(base * 60 + sy * 8 + sx);
                    map.PixelRow(cy * 8 + y)[cx * 8 + x] = index;
                }
        }
    return map;
}

class TempFolder {
public:
    TempFolder() {
        // A writable array is needed because mkdtemp replaces the X characters in place.
        char name[] = "/tmp/quarvel-flips-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

test::TiledMapRead ReadTmx(const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Returns the first captured number in the text. A pattern that is not found records a test
    // failure and yields 0, so the remaining fields are still read.
    const auto number = [&text](const std::string& pattern) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(text, match, std::regex(pattern))) << pattern;
        return match.empty() ? 0 : std::stoi(match[1]);
    };
    test::TiledMapRead read;
    // The blank before width keeps this from matching tilewidth, and [^>]* keeps the search inside
    // the map tag.
    read.Width = number("<map [^>]* width=\"(\\d+)\"");
    read.Height = number("<map [^>]* height=\"(\\d+)\"");
    read.TileWidth = number("<map [^>]*tilewidth=\"(\\d+)\"");
    read.TileHeight = number("<map [^>]*tileheight=\"(\\d+)\"");
    read.FirstGid = number("firstgid=\"(\\d+)\"");
    read.TileCount = number("tilecount=\"(\\d+)\"");
    read.Columns = number("columns=\"(\\d+)\"");
    // 21 is the length of the opening data tag, so the text starts right after it.
    const size_t start = text.find("<data encoding=\"csv\">") + 21;
    std::string data = text.substr(start, text.find("</data>") - start);
    for (char& c : data)
        if (c == ',' || c == '\n')
            c = ' ';
    // With separators turned into blanks, extraction splits the numbers and stops at the end of
    // the text. Flip flags use the top bits, so a gid can exceed the range of a signed 32-bit
    // integer.
    std::istringstream numbers(data);
    for (uint64_t gid = 0; numbers >> gid;)
        read.Gids.push_back(uint32_t(gid));
    return read;
}

// Takes only the gids and the tile count from the JSON; the other fields are copied from shape and
// say nothing about the .tmj file.
test::TiledMapRead ReadTmjGids(const std::string& path, const test::TiledMapRead& shape) {
    std::ifstream in(path);
    const nlohmann::json json = nlohmann::json::parse(in);
    test::TiledMapRead read = shape;
    read.Gids = json.at("layers").at(0).at("data").get<std::vector<uint32_t>>();
    read.TileCount = json.at("tilesets").at(0).at("tilecount");
    return read;
}

TEST(TiledFlipsExport, OneTilePerClassAndFlipFlagsRenderThePicture) {
    const TIndexedImage map = MirroredMap();
    const EditingState cut = CutMap(map, 8);
    // Two asymmetric tiles in four orientations plus the symmetric one make 4 + 4 + 1 = 9 tiles,
    // which fall into 3 classes once mirrors count as equal.
    ASSERT_EQ(cut.TileCount, 9);
    ASSERT_EQ(FindFlipClasses(cut).Count, 3);

    TempFolder folder;
    TiledExportOptions options;
    options.TileSize = 8;
    options.Columns = 4;
    options.Flips = true;
    const TiledExportResult result = ExportTiledMap(map, folder.File("level.tmx"), options);
    EXPECT_EQ(result.TileCount, 3);
    const TIndexedImage tileset = ReadPngFile(result.TilesetPicturePath);
    const test::TiledMapRead tmx = ReadTmx(folder.File("level.tmx"));
    EXPECT_EQ(tmx.TileCount, 3);
    EXPECT_EQ(test::CompareRendering(tmx, tileset, map), "");
    bool anyFlag = false;
    // In a Tiled gid, bit 31 flips horizontally and bit 30 vertically. The wider mask used for the
    // plain export below also covers bit 29, the diagonal flip.
    for (uint32_t gid : tmx.Gids)
        anyFlag = anyFlag || (gid & 0xC0000000u) != 0;
    EXPECT_TRUE(anyFlag);

    ExportTiledMap(map, folder.File("level.tmj"), options);
    const test::TiledMapRead tmj = ReadTmjGids(folder.File("level.tmj"), tmx);
    EXPECT_EQ(tmj.Gids, tmx.Gids);

    // Without the option nothing changes: every distinct tile, no flags.
    options.Flips = false;
    EXPECT_EQ(ExportTiledMap(map, folder.File("plain.tmx"), options).TileCount, 9);
    for (uint32_t gid : ReadTmx(folder.File("plain.tmx")).Gids)
        EXPECT_EQ(gid & 0xE0000000u, 0u);
}

// Tiled's own renderer draws both forms exactly as the picture.
TEST(TiledFlipsExport, TiledsOwnRasterizerDrawsThePicture) {
    if (std::system("command -v tmxrasterizer >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
    const TIndexedImage map = MirroredMap();
    TempFolder folder;
    TiledExportOptions options;
    options.TileSize = 8;
    options.Flips = true;
    for (const char* name : {"level.tmx", "level.tmj"}) {
        ExportTiledMap(map, folder.File(name), options);
        const std::string rendered = folder.File(std::string(name) + ".png");
        // The offscreen platform lets the Qt program run without a display, and smoothing is off
        // so that colours are not blended.
        const std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing '" + folder.File(name) +
                                    "' '" + rendered + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Few colours: the reader keeps each one exactly.
        const TIndexedImage drawn = ReadPngFile(rendered);
        ASSERT_EQ(drawn.Width(), map.Width()) << name;
        ASSERT_EQ(drawn.Height(), map.Height()) << name;
        // Colours are compared through each picture's own palette, because the rendered file need
        // not number its colours as the map does. The size checks above come first since this loop
        // reads drawn with the map's bounds.
        for (int32_t y = 0; y < map.Height(); ++y)
            for (int32_t x = 0; x < map.Width(); ++x)
                ASSERT_EQ(drawn.Palette()[drawn.PixelRow(y)[x]], map.Palette()[map.PixelRow(y)[x]])
                    << name << " pixel " << x << "," << y;
    }
}

}  // namespace
}  // namespace quarvel
