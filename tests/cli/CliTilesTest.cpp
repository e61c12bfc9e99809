/*
 * Runs the `tiles` command on small maps built from letters and compares the printed JSON, the CSV
 * grid and the sheet BMP with results worked out by hand. GridCases holds those maps and results;
 * the grid suite runs through it directly, while the sheet suite picks entries by position and
 * adds a column count. LetterPixel is used twice, to draw the map and later to predict the sheet,
 * so a tile is recognised by its pixels alone. The tests after the two suites cover replaced
 * files, failed output, number parsing, a missing map and an empty one.
 */
#include "cli/CliTestSupport.h"

#include "imaging/BmpReader.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

constexpr uint8_t WhiteIndex = 9;  // the test palette's only white

// Tile contents by letter: A, B, C ... each a small diagonal pattern of its own.
uint8_t LetterPixel(char letter, int32_t x, int32_t y) { return uint8_t(30 + (letter - 'A') * 10 + (x + 2 * y) % 5); }

// A map whose cells carry the letters of `rows`, plus edge strips of junk
// that belong to no cell and must not count.
TIndexedImage LetterMap(const std::vector<std::string>& rows, int32_t tileSize, int32_t stripRight,
                        int32_t stripBottom) {
    // `rows` must not be empty, and every row must be as long as the first, since the lookup below
    // indexes each row up to this width.
    const int32_t cellsX = int32_t(rows.front().size());
    const int32_t cellsY = int32_t(rows.size());
    return MakePicture(cellsX * tileSize + stripRight, cellsY * tileSize + stripBottom, [&](int32_t x, int32_t y) {
        // Strip pixels lie in 200 to 210, while even letter L reaches no further than 144, so a
        // strip counted as a cell would show up as an extra tile. A strip has to stay narrower
        // than a tile, or it would form real cells.
        if (x >= cellsX * tileSize || y >= cellsY * tileSize)
            return uint8_t(200 + (x * 7 + y * 3) % 11);
        // The quotient picks the letter and the remainder the pixel inside its tile: at 8 pixels,
        // x = 17 is column 1 of the third cell.
        return LetterPixel(rows[size_t(y / tileSize)][size_t(x / tileSize)], x % tileSize, y % tileSize);
    });
}

// One map with everything `tiles` should report for it. Json is the printed line without its
// newline, Csv the whole grid file. For CABA over BACA, "ACB" means A is tile 0, C is 1 and B is
// 2, so the first row C A B A becomes 1,0,2,0.
struct GridCsvCase {
    const char* Name;
    std::vector<std::string> Rows;
    int32_t TileSize;
    bool PassSize;          // false: rely on the default of 16
    std::string ByNumber;   // the letter of tile 0, 1, 2 ... after ordering by use
    std::string Json;
    std::string Csv;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const GridCsvCase& c, std::ostream* os) { *os << c.Name; }

// The table is a function-local static, so it is built on first use, even when that happens while
// the suites are being registered. SheetCase refers to entries by index: add new cases at the end,
// or the sheet layouts will silently test other maps.
const std::vector<GridCsvCase>& GridCases() {
    static const std::vector<GridCsvCase> cases{
        // A is used 4 times; B and C twice each, C first seen first, so C comes before B.
        {"Size16TieGoesToFirstSeen", {"CABA", "BACA"}, 16, true, "ACB",
         R"({"tile_size":16,"cells_x":4,"cells_y":2,"tile_count":3,"tile_capacity":1024,"uses":[4,2,2]})",
         "1,0,2,0\n2,0,1,0\n"},
        {"DefaultSizeIs16", {"CABA", "BACA"}, 16, false, "ACB",
         R"({"tile_size":16,"cells_x":4,"cells_y":2,"tile_count":3,"tile_capacity":1024,"uses":[4,2,2]})",
         "1,0,2,0\n2,0,1,0\n"},
        {"Size8MostUsedFirst", {"AAB", "BCC", "CCA"}, 8, true, "CAB",
         R"({"tile_size":8,"cells_x":3,"cells_y":3,"tile_count":3,"tile_capacity":1024,"uses":[4,3,2]})",
         "1,1,2\n2,0,0\n0,0,1\n"},
        // Grid 0 1 2 1 2 with counts 1, 2, 2 becomes 2 0 1 0 1.
        {"OneRowTiesKeepTheirOrder", {"ABCBC"}, 8, true, "BCA",
         R"({"tile_size":8,"cells_x":5,"cells_y":1,"tile_count":3,"tile_capacity":1024,"uses":[2,2,1]})",
         "2,0,1,0,1\n"},
    };
    return cases;
}

// Leaves out --size when PassSize is false, so that DefaultSizeIs16 expects the same results as
// the case before it without naming the size.
std::vector<std::string> TilesArgs(const GridCsvCase& c, const std::string& mapPath) {
    std::vector<std::string> args{"tiles", mapPath};
    if (c.PassSize)
        args.insert(args.end(), {"--size", std::to_string(c.TileSize)});
    return args;
}

class CliTilesGrid : public testing::TestWithParam<GridCsvCase> {};

TEST_P(CliTilesGrid, PrintsUsesInNumberOrderAndWritesTheGrid) {
    const GridCsvCase& c = GetParam();
    TempDir dir;
    // The strips of 6 and 5 pixels are narrower than both tile sizes. The first map is 4 * 16 + 6
    // = 70 pixels wide and must still count as 4 cells.
    WriteBmpFixture(LetterMap(c.Rows, c.TileSize, 6, 5), dir.Path("map.bmp"));
    std::vector<std::string> args = TilesArgs(c, dir.Path("map.bmp"));
    args.insert(args.end(), {"--grid", dir.Path("grid.csv")});

    const CliResult result = RunCli(args);

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, c.Json + "\n");
    EXPECT_EQ(result.Err, "");
    // Compared as raw bytes, so the line endings and the newline after the last row count too.
    const std::vector<uint8_t> csv = ReadFileBytes(dir.Path("grid.csv"));
    EXPECT_EQ(std::string(csv.begin(), csv.end()), c.Csv);
    // The exact list of names also catches a temporary file left behind by the write.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"grid.csv", "map.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Maps, CliTilesGrid, testing::ValuesIn(GridCases()),
                         [](const testing::TestParamInfo<GridCsvCase>& info) { return std::string(info.param.Name); });

struct SheetCase {
    // Index into GridCases().
    size_t GridCase;
    int32_t Columns;  // 0: rely on the default of 16
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << "grid " << c.GridCase << ", columns " << c.Columns; }

class CliTilesSheet : public testing::TestWithParam<SheetCase> {};

// Every sheet pixel: tiles in number order, left to right, then white.
void ExpectSheetPixels(const TIndexedImage& sheet, const GridCsvCase& c, int32_t columns) {
    const int32_t size = c.TileSize;
    const int32_t tileCount = int32_t(c.ByNumber.size());
    // Rounds up so that a partly filled last row counts: 3 tiles in 2 columns give (3 + 1) / 2 = 2
    // rows.
    const int32_t rows = (tileCount + columns - 1) / columns;
    // A failed ASSERT leaves just this helper, before any pixel is compared; the calling test goes
    // on to its palette check.
    ASSERT_EQ(sheet.Width(), columns * size);
    ASSERT_EQ(sheet.Height(), rows * size);
    int mismatches = 0;
    for (int32_t y = 0; y < sheet.Height(); ++y) {
        const uint8_t* row = sheet.PixelRow(y);
        for (int32_t x = 0; x < sheet.Width(); ++x) {
            // With 2 columns of 16-pixel tiles, pixel (20, 17) falls into slot 1 * 2 + 1 = 3.
            // Three tiles end at number 2, so white is expected there.
            const int32_t tile = (y / size) * columns + x / size;
            const uint8_t expected =
                tile < tileCount ? LetterPixel(c.ByNumber[size_t(tile)], x % size, y % size) : WhiteIndex;
            // The counter goes up for each wrong pixel, but no more than five are reported one by
            // one; a shifted sheet would otherwise flood the log.
            if (row[x] != expected && ++mismatches <= 5)
                ADD_FAILURE() << "sheet pixel (" << x << ", " << y << ") is " << int(row[x]) << ", expected "
                              << int(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(CliTilesSheet, HoldsTheTilesInNumberOrderWithoutMarksAndWhiteAfterTheLast) {
    const GridCsvCase& c = GridCases()[GetParam().GridCase];
    // Zero leaves --columns off the command line, yet the expected layout still needs the real
    // number.
    const int32_t columns = GetParam().Columns == 0 ? 16 : GetParam().Columns;
    TempDir dir;
    WriteBmpFixture(LetterMap(c.Rows, c.TileSize, 0, 0), dir.Path("map.bmp"));
    std::vector<std::string> args = TilesArgs(c, dir.Path("map.bmp"));
    args.insert(args.end(), {"--sheet", dir.Path("sheet.bmp")});
    if (GetParam().Columns != 0)
        args.insert(args.end(), {"--columns", std::to_string(columns)});

    const CliResult result = RunCli(args);

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, c.Json + "\n");
    const TIndexedImage sheet = ReadBmpFile(dir.Path("sheet.bmp"));
    ExpectSheetPixels(sheet, c, columns);
    // The sheet keeps the map's palette except for its last four entries, which hold fixed
    // colours. The expected pixels use index 9 and indices 30 to 54, so none of them depends on
    // the replaced entries.
    PaletteColors expectedPalette = TestPalette();
    expectedPalette[252] = Rgb{240, 240, 240};
    expectedPalette[253] = Rgb{192, 192, 192};
    expectedPalette[254] = Rgb{255, 255, 0};
    expectedPalette[255] = Rgb{0, 255, 0};
    EXPECT_EQ(sheet.ReadPalette(), expectedPalette);
}

// Each map here has 3 tiles. The layouts cover a last row with a gap (2 columns), a single column,
// an exact fit (3), and rows wider than the tiles (5 and the default 16).
INSTANTIATE_TEST_SUITE_P(Layouts, CliTilesSheet,
                         testing::Values(SheetCase{0, 2}, SheetCase{0, 0}, SheetCase{0, 1}, SheetCase{0, 3},
                                         SheetCase{2, 2}, SheetCase{3, 5}),
                         [](const testing::TestParamInfo<SheetCase>& info) {
                             return GridCases()[info.param.GridCase].Name + std::string("Columns") +
                                    std::to_string(info.param.Columns);
                         });

TEST(CliTiles, GridReplacesAnExistingFileWhole) {
    TempDir dir;
    const GridCsvCase& c = GridCases()[0];
    WriteBmpFixture(LetterMap(c.Rows, c.TileSize, 0, 0), dir.Path("map.bmp"));
    // Far longer than the 16 bytes of the new grid, so writing over the start without cutting the
    // file would leave a tail of x.
    WriteFileBytes(dir.Path("grid.csv"), std::vector<uint8_t>(4096, 'x'));

    const CliResult result = RunCli({"tiles", dir.Path("map.bmp"), "--grid", dir.Path("grid.csv")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<uint8_t> csv = ReadFileBytes(dir.Path("grid.csv"));
    EXPECT_EQ(std::string(csv.begin(), csv.end()), c.Csv);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"grid.csv", "map.bmp"}));
}

struct OutputFailureCase {
    const char* Name;
    const char* Option;
};

void PrintTo(const OutputFailureCase& c, std::ostream* os) { *os << c.Name; }

class CliTilesOutputFailure : public testing::TestWithParam<OutputFailureCase> {};

TEST_P(CliTilesOutputFailure, OutputInAMissingFolderExitsOne) {
    TempDir dir;
    const GridCsvCase& c = GridCases()[0];
    WriteBmpFixture(LetterMap(c.Rows, c.TileSize, 0, 0), dir.Path("map.bmp"));

    // The folder "nowhere" does not exist. The error must name the path, and neither the JSON line
    // nor a new file may appear.
    const CliResult result = RunCli({"tiles", dir.Path("map.bmp"), GetParam().Option, dir.Path("nowhere/out")});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("nowhere"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"map.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliTilesOutputFailure,
                         testing::Values(OutputFailureCase{"Sheet", "--sheet"}, OutputFailureCase{"Grid", "--grid"}),
                         [](const testing::TestParamInfo<OutputFailureCase>& info) {
                             return std::string(info.param.Name);
                         });

// Leading zeros are decimal, not an octal prefix.
TEST(CliTiles, ColumnsWithALeadingZeroAreDecimal) {
    TempDir dir;
    WriteBmpFixture(LetterMap({"ABCDEFGHIJKL"}, 8, 0, 0), dir.Path("map.bmp"));

    // Taken as octal, 010 would mean 8 columns and a sheet 64 pixels wide; decimal gives 80.
    const CliResult result =
        RunCli({"tiles", dir.Path("map.bmp"), "--size", "8", "--columns", "010", "--sheet", dir.Path("sheet.bmp")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadBmpFile(dir.Path("sheet.bmp")).Width(), 10 * 8);
}

TEST(CliTiles, UnreadableMapExitsOne) {
    TempDir dir;

    const CliResult result = RunCli({"tiles", dir.Path("missing.bmp")});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("missing.bmp"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
}

TEST(CliTiles, EmptyMapHasNoTilesAndAnEmptyGrid) {
    TempDir dir;
    // A file of zero bytes is accepted as a map without cells, unlike the missing file above, so
    // the command succeeds and reports zeros.
    WriteFileBytes(dir.Path("empty.bmp"), {});

    const CliResult result = RunCli({"tiles", dir.Path("empty.bmp"), "--grid", dir.Path("grid.csv")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out,
              R"({"tile_size":16,"cells_x":0,"cells_y":0,"tile_count":0,"tile_capacity":1024,"uses":[]})"
              "\n");
    EXPECT_TRUE(ReadFileBytes(dir.Path("grid.csv")).empty());
}

}  // namespace
}  // namespace quarvel::test
