/*
 * Exports pictures as Tiled maps and checks the resulting pair of files, the map and its tileset
 * picture, along with what is left on disk when an export fails. The successful path is compared
 * with the editor's own cutting and sorting, so tile numbers, sheet layout and pixels must all
 * agree. The refusal cases expect an error and an empty folder. The failure cases first write a
 * good pair, then provoke an error over it, by a file size limit in a child process or by a folder
 * in the map's place, and compare the old bytes.
 */
#include "editor/TiledMapExport.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/PngReader.h"
#include "support/BmpBuilder.h"
#include "support/ChildProcess.h"
#include "support/TiledRender.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/EditingState.h"
#include "views/TileSheetExport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace quarvel {
namespace {

// 7 x 5 cells of 8 pixels plus a strip of 3 pixels at the right and 2 rows at
// the bottom. Cell (x, y) shows one of 6 tiles, tile 2 most often; each tile
// has a pattern of its own, and palette entries 250 and 251 have the same
// colour so that colours alone could not tell two tiles apart.
TIndexedImage MapWithStrips() {
    TIndexedImage map;
    map.Resize(7 * 8 + 3, 5 * 8 + 2);
    PaletteColors palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(i * 5), uint8_t(255 - i)};
    palette[251] = palette[250];
    map.WritePalette(palette);
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x) {
            // Cell (0, 0) gives 0, which is below 4, so it shows tile 2; cell (4, 0) gives 4 and
            // takes the second formula, 12 % 6 = tile 0. Cell (1, 2) gives 15 % 9 = 6 and then 5 %
            // 6 = tile 5.
            const int tile = (x / 8 + y / 8 * 7) % 9 < 4 ? 2 : (x / 8 * 3 + y / 8) % 6;
            // Tile 5 is a checkerboard: where x + y is odd it uses 250 on even columns and 251 on
            // odd ones, which look alike. Other pixels get a base of 20 per tile plus a pattern of
            // 0 to 6, so tile 2 uses 40 to 46.
            map.PixelRow(y)[x] = uint8_t(tile == 5 && (x + y) % 2 ? 250 + (x % 2) : tile * 20 + (x % 8) * (y % 8) % 7);
        }
    return map;
}

// Reads the map through at(), which throws on a missing key, and checks on the way that there is
// one tile layer and one tileset and that the layer is as large as the map.
test::TiledMapRead ReadTmj(const std::string& path) {
    std::ifstream in(path);
    const nlohmann::json json = nlohmann::json::parse(in);
    test::TiledMapRead read;
    EXPECT_EQ(json.at("orientation"), "orthogonal");
    EXPECT_EQ(json.at("layers").size(), 1u);
    EXPECT_EQ(json.at("tilesets").size(), 1u);
    const nlohmann::json& layer = json.at("layers").at(0);
    const nlohmann::json& tileset = json.at("tilesets").at(0);
    EXPECT_EQ(layer.at("type"), "tilelayer");
    read.Width = json.at("width");
    read.Height = json.at("height");
    read.TileWidth = json.at("tilewidth");
    read.TileHeight = json.at("tileheight");
    EXPECT_EQ(layer.at("width"), read.Width);
    EXPECT_EQ(layer.at("height"), read.Height);
    read.FirstGid = tileset.at("firstgid");
    read.TileCount = tileset.at("tilecount");
    read.Columns = tileset.at("columns");
    read.Image = tileset.at("image");
    read.ImageWidth = tileset.at("imagewidth");
    read.ImageHeight = tileset.at("imageheight");
    read.Gids = layer.at("data").get<std::vector<uint32_t>>();
    return read;
}

// Gives the tile numbering that the export must reproduce. The tile size is set after the defaults
// so that it is the one in force when the map is sliced, and sorting comes last because it
// renumbers the tiles that slicing found.
EditingState CutAsTheEditorDoes(const TIndexedImage& map, int32_t tileSize) {
    EditingState state;
    SetStartDefaults(state);
    state.TileSize = tileSize;
    SliceMap(state, map);
    SortTilesByUse(state);
    return state;
}

TEST(TiledMapExport, JsonFormRendersAsThePictureWithTheEditorsTileNumbers) {
    test::BmpTempFolder folder;
    const TIndexedImage map = MapWithStrips();
    TiledExportOptions options;
    options.TileSize = 8;
    options.Columns = 4;

    const TiledExportResult result = ExportTiledMap(map, folder.File("level.tmj"), options);

    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"level-tileset.png", "level.tmj"}));
    EXPECT_EQ(result.TilesetPicturePath, folder.File("level-tileset.png"));
    const test::TiledMapRead tiled = ReadTmj(folder.File("level.tmj"));
    const TIndexedImage tileset = ReadPngFile(folder.File("level-tileset.png"));
    EXPECT_EQ(test::CompareRendering(tiled, tileset, map), "");

    const EditingState state = CutAsTheEditorDoes(map, 8);
    EXPECT_EQ(tiled.FirstGid, 1);
    EXPECT_EQ(tiled.TileCount, state.TileCount);
    EXPECT_EQ(tiled.Image, "level-tileset.png");
    EXPECT_EQ(tiled.Columns, 4);
    EXPECT_EQ(tiled.ImageWidth, tileset.Width());
    EXPECT_EQ(tiled.ImageHeight, tileset.Height());
    // Gids start at FirstGid, here 1, because Tiled reserves 0 for an empty cell; tile 0 of the
    // editor is therefore gid 1.
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell)
        ASSERT_EQ(tiled.Gids[cell], uint32_t(state.TileMap[cell]) + 1) << cell;
    const TIndexedImage sheet = MakeTileSheet(state, map, 4);
    // Indices are compared as well as the rendering, since a mix-up of entries 250 and 251 would
    // not show in the colours.
    EXPECT_EQ(test::IndexRows(tileset), test::IndexRows(sheet));
    EXPECT_EQ(tileset.Palette(), map.Palette());

    EXPECT_EQ(result.RightStrip, 3);
    EXPECT_EQ(result.BottomStrip, 2);
    EXPECT_EQ(TiledEdgeStripNote(result, 8),
              "Note: the rightmost 3 pixel columns and the bottom 2 pixel rows of the map do not fill a whole 8 x 8 "
              "cell and are not part of the Tiled map.");
}

TEST(TiledMapExport, AMapOfWholeCellsNeedsNoNote) {
    test::BmpTempFolder folder;
    TIndexedImage map;
    map.Resize(32, 16);
    const TiledExportResult result = ExportTiledMap(map, folder.File("plain.tmx"), TiledExportOptions{});
    EXPECT_EQ(result.CellsX, 2);
    EXPECT_EQ(result.TileCount, 1);
    EXPECT_EQ(TiledEdgeStripNote(result, 16), "");
    // Only the extension of the file name is replaced; the dot in the folder v1.2 must not be
    // taken for one.
    EXPECT_EQ(TiledTilesetPicturePath("maps/v1.2/plain.tmx"), "maps/v1.2/plain-tileset.png");
}

struct RefusalCase {
    const char* Name;
    // A function rather than a picture, so that the map is built when its test runs and not when
    // the cases are registered.
    std::function<TIndexedImage()> Map;
    TiledExportOptions Options;
    const char* Says;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

class TiledMapExportRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(TiledMapExportRefusal, WritesNothing) {
    test::BmpTempFolder folder;
    try {
        ExportTiledMap(GetParam().Map(), folder.File("level.tmx"), GetParam().Options);
        // Leaves the test at once, so the folder check below is reached only after the expected
        // kind of error. An exception of another type is not caught here and fails the test as
        // well.
        FAIL() << "no error";
    } catch (const QuarvelError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().Says), std::string::npos) << error.what();
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TIndexedImage OfSize(int32_t width, int32_t height) {
    TIndexedImage map;
    map.Resize(width, height);
    return map;
}

// 257 x 256 cells of 8 pixels, every one different.
TIndexedImage TooManyTiles() {
    TIndexedImage map;
    map.Resize(257 * 8, 256 * 8);
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x) {
            const int32_t cell = y / 8 * 257 + x / 8;
            // The first three columns of a cell hold its number as low, middle and high byte. The
            // third is needed because numbers run up to 65791: without it, cell 65536 would look
            // the same as cell 0.
            map.PixelRow(y)[x] = uint8_t(x % 8 == 0 ? cell : x % 8 == 1 ? cell >> 8 : x % 8 == 2 ? cell >> 16 : 0);
        }
    return map;
}

// The options are tile size, then columns. A map 15 pixels wide has no whole 16-pixel cell however
// tall it is, and 257 * 256 = 65792 tiles are more than the 65536 that a 16-bit grid entry can
// tell apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledMapExportRefusal,
    testing::Values(RefusalCase{"NoWholeCell", [] { return OfSize(15, 40); }, TiledExportOptions{16, 16},
                                "holds no whole 16 x 16 cell"},
                    RefusalCase{"EmptyMap", [] { return TIndexedImage(); }, TiledExportOptions{8, 16}, "no whole"},
                    RefusalCase{"TileSizeOtherThanEightOrSixteen", [] { return OfSize(32, 32); },
                                TiledExportOptions{4, 16}, "8 or 16"},
                    RefusalCase{"NoColumns", [] { return OfSize(32, 32); }, TiledExportOptions{16, 0},
                                "at least 1"},
                    RefusalCase{"TooManyDistinctTiles", TooManyTiles, TiledExportOptions{8, 16},
                                "65792 distinct 8x8 tiles"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A second export over the first that fails part way leaves the first pair
// as it was, byte for byte, and nothing else in the folder.
// Writes past FileSizeLimit fail (EFBIG), as on a full disk, for exactly one
// file of the new pair.
struct PairFailureCase {
    const char* Name;
    std::function<TIndexedImage()> Map;
    bool MapOverTheLimit;  // else the tileset is
};

constexpr rlim_t FileSizeLimit = 2048;

void PrintTo(const PairFailureCase& c, std::ostream* out) { *out << c.Name; }

class TiledMapExportPairFailure : public testing::TestWithParam<PairFailureCase> {};

// By default SIGXFSZ ends the process; ignoring it makes the write return an error that the export
// can report. The hard limit is lowered too, so an ordinary process cannot raise it again, which
// is why this is called only inside a child.
void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// 32 x 32 cells of one tile: a long map and a small tileset.
TIndexedImage ManyCellsOfOneTile() { return OfSize(32 * 8, 32 * 8); }

// 8 x 8 cells, every one a different tile of noise: a short map and a large tileset.
TIndexedImage FewCellsOfManyTiles() {
    // 64 tiles of 64 pixels are 4096 bytes of noise that hardly compress, which keeps the tileset
    // above the limit of 2048. The seed is fixed, so the trial export and the one in the child get
    // the same picture.
    TIndexedImage map;
    map.Resize(64, 64);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < map.Height(); ++y)
        for (int32_t x = 0; x < map.Width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            // The higher bits are taken because the low bits of such a generator repeat after very
            // few steps.
            map.PixelRow(y)[x] = uint8_t(noise >> 16);
        }
    return map;
}

// A file that cannot be opened gives an empty vector, so a lost file also shows up as a difference
// from its earlier contents.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(TiledMapExportPairFailure, LeavesTheOldPairIntactAndNoTemporaryFile) {
    test::BmpTempFolder folder;
    const std::string mapPath = folder.File("level.tmx");
    const std::string tilesetPath = folder.File("level-tileset.png");
    ExportTiledMap(MapWithStrips(), mapPath, TiledExportOptions{8, 16});
    const std::vector<uint8_t> oldMap = Bytes(mapPath);
    const std::vector<uint8_t> oldTileset = Bytes(tilesetPath);
    // A trial export without the limit, in a folder of its own so that the old pair stays
    // untouched. It proves that exactly the intended file is over the limit; otherwise the case
    // could pass for the wrong reason.
    test::BmpTempFolder aside;
    ExportTiledMap(GetParam().Map(), aside.File("level.tmx"), TiledExportOptions{8, 16});
    ASSERT_EQ(Bytes(aside.File("level.tmx")).size() > FileSizeLimit, GetParam().MapOverTheLimit);
    ASSERT_EQ(Bytes(aside.File("level-tileset.png")).size() > FileSizeLimit, !GetParam().MapOverTheLimit);

    // The limit applies to the whole process, so it is set in a child and the test itself can go
    // on writing files. A successful export would return "exported", which fails the check for an
    // exception below.
    const test::ChildOutcome outcome = test::RunInChild([&] {
        LimitFileSize(FileSizeLimit);
        ExportTiledMap(GetParam().Map(), mapPath, TiledExportOptions{8, 16});
        return std::string("exported");
    });

    EXPECT_NE(outcome.Text.find("exception: "), std::string::npos) << outcome.Text;
    EXPECT_EQ(Bytes(tilesetPath), oldTileset);
    EXPECT_EQ(Bytes(mapPath), oldMap);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"level-tileset.png", "level.tmx"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TiledMapExportPairFailure,
    testing::Values(
        PairFailureCase{"DiskFullForTheMap", ManyCellsOfOneTile, true},
        PairFailureCase{"DiskFullForTheTileset", FewCellsOfManyTiles, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A folder where the map should go: refused before the tileset is touched.
TEST(TiledMapExport, AFolderNamedLikeTheMapLeavesTheOldTilesetAlone) {
    test::BmpTempFolder folder;
    ExportTiledMap(MapWithStrips(), folder.File("other.tmx"), TiledExportOptions{8, 16});
    // The tileset comes from an export under another name, because level.tmx has to stay free for
    // the folder. It is renamed to the path that the next export would write its own tileset to.
    ASSERT_EQ(std::rename(folder.File("other-tileset.png").c_str(), folder.File("level-tileset.png").c_str()), 0);
    ASSERT_EQ(std::remove(folder.File("other.tmx").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.File("level.tmx").c_str(), 0755), 0);
    const std::vector<uint8_t> oldTileset = Bytes(folder.File("level-tileset.png"));

    // This map differs from the one that made the old tileset, so overwriting the tileset would
    // change its bytes.
    EXPECT_THROW(ExportTiledMap(ManyCellsOfOneTile(), folder.File("level.tmx"), TiledExportOptions{8, 16}), FileError);

    EXPECT_EQ(Bytes(folder.File("level-tileset.png")), oldTileset);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"level-tileset.png", "level.tmx"}));
}

}  // namespace
}  // namespace quarvel
