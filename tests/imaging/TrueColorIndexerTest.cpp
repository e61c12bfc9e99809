/*
 * Draws pictures in memory, encodes them as BMP or PNG and reads them back, to check how
 * true-colour pixels become palette indices. Pictures travel as Rows of 0xRRGGBB numbers: TileMap
 * draws them, AsGrey may turn them grey, Encode makes the file bytes and Decode hands these to the
 * matching reader. Results are judged against the same Rows, by exact colours, mean OKLab distance
 * or repeated cells, and against Origin, which records the method and the number of source
 * colours. The last two tests fill a PngPicture directly instead.
 */
#include "imaging/BmpReader.h"
#include "imaging/ConversionPalette.h"
#include "imaging/Oklab.h"
#include "imaging/PngReader.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace quarvel {
namespace {

using Rows = std::vector<std::vector<uint32_t>>;

constexpr int Tile = 8;

// A map of 8x8 cells drawn from `tileCount` different tiles, each cell
// repeated several times, with about `colors` distinct colours overall in
// smooth ramps (what true-colour tile art looks like: shaded blocks).
Rows TileMap(int colors, int tileCount) {
    const int pixelsPerTile = Tile * Tile;
    const int cellsX = 16;
    // Rounded up so that there are at least three cells per tile: 40 tiles give (120 + 15) / 16 =
    // 8 rows, which is 128 cells.
    const int cellsY = (tileCount * 3 + cellsX - 1) / cellsX;
    Rows rows(size_t(cellsY * Tile), std::vector<uint32_t>(size_t(cellsX * Tile)));
    for (int cy = 0; cy < cellsY; ++cy)
        for (int cx = 0; cx < cellsX; ++cx) {
            // 7 shares no factor with 40, so 40 cells in a row show 40 different tile numbers
            // before one returns. A tileCount divisible by 7 would leave tiles out.
            const int tile = (cy * cellsX + cx) * 7 % tileCount;
            for (int y = 0; y < Tile; ++y)
                for (int x = 0; x < Tile; ++x) {
                    // Numbering runs on from tile to tile and wraps at `colors`. 40 tiles have
                    // only 2560 pixel numbers, so asking for 3000 colours gives at most 2560;
                    // tests therefore count the colours instead of trusting the request.
                    const int n = (tile * pixelsPerTile + y * Tile + x) % colors;
                    const uint32_t red = uint32_t(40 + n * 7 % 180);
                    const uint32_t green = uint32_t(30 + n * 200 / colors);
                    const uint32_t blue = uint32_t(60 + (n / 13) % 150);
                    // The channels peak at 219, 229 and 209, so each fits its byte and the shifted
                    // parts can't overlap.
                    rows[size_t(cy * Tile + y)][size_t(cx * Tile + x)] = red << 16 | green << 8 | blue;
                }
        }
    return rows;
}

size_t DistinctCount(const Rows& rows) {
    std::set<uint32_t> colors;
    for (const auto& row : rows)
        colors.insert(row.begin(), row.end());
    return colors.size();
}

Rgb Unpack(uint32_t color) { return Rgb{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)}; }

// The average is taken over pixels, not over colours, so a colour that covers more of the picture
// weighs more. The rows must hold at least one pixel, or the division is 0 / 0.
double MeanOklabError(const Rows& rows, const TIndexedImage& image) {
    double sum = 0;
    size_t count = 0;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const Rgb shown = image.Palette()[image.PixelRow(int32_t(y))[x]];
            sum += std::sqrt(SquaredDistance(ToOklab(Unpack(rows[y][x])), ToOklab(shown)));
            ++count;
        }
    return sum / double(count);
}

// Lists the cell's 64 indices in the same row-by-row order as CellColors, so the two lists
// describe the same pixels.
std::vector<uint8_t> CellIndices(const TIndexedImage& image, int cx, int cy) {
    std::vector<uint8_t> cell;
    for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x)
            cell.push_back(image.PixelRow(cy * Tile + y)[size_t(cx * Tile + x)]);
    return cell;
}

std::vector<uint32_t> CellColors(const Rows& rows, int cx, int cy) {
    std::vector<uint32_t> cell;
    for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x)
            cell.push_back(rows[size_t(cy * Tile + y)][size_t(cx * Tile + x)]);
    return cell;
}

enum class Form { Bmp24, Bmp32, PngRgb, PngRgba, PngGrey, PngGrey16 };

// Grey forms: every colour becomes a grey spread over all 256 levels.
Rows AsGrey(Rows rows) {
    // The product wraps at 32 bits and its top byte becomes the grey, which 0x010101 copies into
    // all three channels: 0x5A becomes 0x5A5A5A. Equal colours get equal greys, so repeated tiles
    // stay repeated, but different colours may meet in one grey.
    for (auto& row : rows)
        for (uint32_t& color : row)
            color = ((color * 2654435761u) >> 24) * 0x010101;
    return rows;
}

std::vector<uint8_t> Encode(const Rows& rows, Form form) {
    if (form == Form::Bmp24 || form == Form::Bmp32) {
        const uint16_t bits = form == Form::Bmp24 ? 24 : 32;
        return test::BmpBuilder()
            .Size(int32_t(rows[0].size()), int32_t(rows.size()))
            .BitCount(bits)
            .Pixels(test::PackRows(rows, bits))
            .Build();
    }
    test::PngPicture picture;
    picture.Width = uint32_t(rows[0].size());
    picture.Height = uint32_t(rows.size());
    // PNG colour types: 2 is RGB, 6 is RGB with alpha, 0 is greyscale.
    picture.ColorType = form == Form::PngRgb ? 2 : form == Form::PngRgba ? 6 : 0;
    picture.BitDepth = form == Form::PngGrey16 ? 16 : 8;
    for (const auto& row : rows)
        for (uint32_t color : row) {
            if (picture.ColorType == 0) {
                // AsGrey made the three channels equal, so the low byte alone is the grey.
                const uint16_t grey = uint16_t(color & 0xFF);
                // With 16 bits the grey is the high byte, so 0x12 is stored as 0x125A. The low
                // byte is constant, so the number of distinct samples stays the number of greys.
                picture.Samples.push_back(form == Form::PngGrey16 ? uint16_t(grey << 8 | 0x5A) : grey);
                continue;
            }
            picture.Samples.push_back(uint16_t(color >> 16));
            picture.Samples.push_back(uint16_t(color >> 8 & 0xFF));
            picture.Samples.push_back(uint16_t(color & 0xFF));
            if (picture.ColorType == 6)
                picture.Samples.push_back(uint16_t(color & 0x7F));  // alpha is not a colour: ignored
        }
    return test::BuildPng(picture);
}

TIndexedImage Decode(const std::vector<uint8_t>& bytes, Form form, ColorReduction reduction) {
    // The reader is chosen by `form`, not by looking at the bytes, so `form` must be the one given
    // to Encode.
    if (form == Form::Bmp24 || form == Form::Bmp32)
        return ReadBmpBytes(bytes.data(), bytes.size(), "art.bmp", reduction);
    return ReadPngBytes(bytes.data(), bytes.size(), "art.png", reduction);
}

struct FixtureCase {
    const char* name;
    Form form;
    int colors;  // asked of TileMap; grey forms have fewer
    bool grey;
    ColorMethod method;
    double maxMeanError;  // mean OKLab distance, picture against what is shown
};

// GoogleTest finds this overload by its name and argument type, and prints the case's name in its
// messages.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.name; }

class TrueColorFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(TrueColorFixtures, KeepTheLookWithinTheFreeEntriesAndKeepEqualTilesEqual) {
    const FixtureCase& c = GetParam();
    const Rows rows = c.grey ? AsGrey(TileMap(c.colors, 40)) : TileMap(c.colors, 40);
    // Counted after AsGrey, because that step can merge colours.
    const size_t distinct = DistinctCount(rows);
    const TIndexedImage image = Decode(Encode(rows, c.form), c.form, ColorReduction::Quantize);

    EXPECT_EQ(image.Origin.Method, c.method);
    EXPECT_EQ(image.Origin.SourceColors, distinct);
    // Only an exact conversion can be compared colour by colour; a quantized one is held to the
    // error bound below.
    if (c.method == ColorMethod::Exact) {
        EXPECT_EQ(test::ColorRows(image), rows);
    }
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            ASSERT_LT(image.PixelRow(y)[x], ConversionColorCount) << x << "," << y;
    const double error = MeanOklabError(rows, image);
    EXPECT_LE(error, c.maxMeanError);
    // Stored in the test report even when the test passes, so drift below the bound can be
    // followed.
    RecordProperty("MeanOklabError", std::to_string(error));

    // Cells that hold the same tile in the picture hold the same indices.
    std::map<std::vector<uint32_t>, std::vector<uint8_t>> tiles;
    for (int cy = 0; cy < image.Height() / Tile; ++cy)
        for (int cx = 0; cx < image.Width() / Tile; ++cx) {
            // emplace keeps the first entry for a key. When the cell's colours were seen before,
            // `known` points to the indices of that earlier cell, and this cell must match them.
            const auto [known, added] = tiles.emplace(CellColors(rows, cx, cy), CellIndices(image, cx, cy));
            if (!added) {
                ASSERT_EQ(known->second, CellIndices(image, cx, cy)) << "cell " << cx << "," << cy;
            }
        }
    // Without a repeated cell the comparison above would never run and the test would pass
    // emptily. Here at most 40 tiles fill 128 cells.
    ASSERT_LT(tiles.size(), size_t(image.Width() / Tile * (image.Height() / Tile))) << "the map repeats tiles";
}

// Cases of up to 200 colours fit a 256-entry palette and must be exact, with no error; 300 and
// more must be quantized, with a looser bound for the larger count. The names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pictures, TrueColorFixtures,
    ::testing::Values(FixtureCase{"FewColoursBmp24", Form::Bmp24, 60, false, ColorMethod::Exact, 0.0},
                      FixtureCase{"FewColoursPngRgba", Form::PngRgba, 200, false, ColorMethod::Exact, 0.0},
                      FixtureCase{"FewGreysPng", Form::PngGrey, 40, true, ColorMethod::Exact, 0.0},
                      FixtureCase{"ThreeHundredColoursBmp24", Form::Bmp24, 300, false, ColorMethod::Quantized, 0.004},
                      FixtureCase{"ThreeHundredColoursPngRgb", Form::PngRgb, 300, false, ColorMethod::Quantized,
                                  0.004},
                      FixtureCase{"ThreeThousandColoursBmp32", Form::Bmp32, 3000, false, ColorMethod::Quantized,
                                  0.012},
                      FixtureCase{"ThreeThousandColoursPngRgba", Form::PngRgba, 3000, false,
                                  ColorMethod::Quantized, 0.012},
                      FixtureCase{"AllGreysPng16", Form::PngGrey16, 3000, true, ColorMethod::Quantized, 0.004}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

// The fixed palette stays available: the same indices as the conversion
// palette gives pixel by pixel, and the origin says so.
TEST(TrueColorIndexer, FixedReductionMapsEveryPixelToTheConversionPalette) {
    const Rows rows = TileMap(3000, 40);
    for (Form form : {Form::Bmp24, Form::PngRgb}) {
        const TIndexedImage image = Decode(Encode(rows, form), form, ColorReduction::Fixed);
        EXPECT_EQ(image.Origin.Method, ColorMethod::Fixed);
        EXPECT_EQ(image.Origin.SourceColors, DistinctCount(rows));
        EXPECT_EQ(image.Palette(), ConversionPalette());
        for (size_t y = 0; y < rows.size(); ++y) {
            // Sized beforehand, because MapToConversionPalette writes through a bare pointer and
            // can't grow the vector.
            std::vector<uint8_t> expected(rows[y].size());
            MapToConversionPalette(rows[y].data(), rows[y].size(), expected.data());
            const uint8_t* row = image.PixelRow(int32_t(y));
            ASSERT_EQ(std::vector<uint8_t>(row, row + expected.size()), expected) << "row " << y;
        }
    }
}

// Choosing the fixed palette changes nothing for pictures that fit exactly.
TEST(TrueColorIndexer, FewColoursAreExactWhicheverReductionIsChosen) {
    // 100 colours fit the palette, so neither reduction is needed and both must give the same
    // indices and the same palette.
    const Rows rows = TileMap(100, 40);
    const std::vector<uint8_t> bytes = Encode(rows, Form::PngRgb);
    const TIndexedImage quantized = Decode(bytes, Form::PngRgb, ColorReduction::Quantize);
    const TIndexedImage fixed = Decode(bytes, Form::PngRgb, ColorReduction::Fixed);
    EXPECT_EQ(test::IndexRows(quantized), test::IndexRows(fixed));
    EXPECT_EQ(quantized.Palette(), fixed.Palette());
    EXPECT_EQ(fixed.Origin.Method, ColorMethod::Exact);
}

// A picture of every colour it can hold (no two pixels alike) is counted
// exactly even where the table of colours turns coarse, and stays in bounds.
TEST(TrueColorIndexer, APictureOfMoreThanAMillionColoursIsCountedExactlyAndQuantized) {
    // 2048 x 640 is 1,310,720 pixels, well under the 16,777,216 colours of 24 bits, so the
    // permutation below never has to repeat one.
    const uint32_t width = 2048;
    const uint32_t height = 640;
    test::PngPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.ColorType = 2;
    for (uint32_t i = 0; i < width * height; ++i) {
        // The product wraps at 32 bits, which leaves the low 24 bits kept by the mask unchanged.
        const uint32_t color = i * 2654435761u & 0xFFFFFF;  // an odd factor permutes the 24-bit colours
        picture.Samples.push_back(uint16_t(color >> 16));
        picture.Samples.push_back(uint16_t(color >> 8 & 0xFF));
        picture.Samples.push_back(uint16_t(color & 0xFF));
    }
    const std::vector<uint8_t> bytes = test::BuildPng(picture);
    // No reduction is passed, so this also pins the reader's default: the next check expects
    // Quantized.
    const TIndexedImage image = ReadPngBytes(bytes.data(), bytes.size(), "noise.png");
    EXPECT_EQ(image.Origin.Method, ColorMethod::Quantized);
    EXPECT_EQ(image.Origin.SourceColors, width * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_LT(image.PixelRow(int32_t(y))[x], ConversionColorCount);
}

// Indexed files keep their indices; the origin counts the indices they use.
TEST(TrueColorIndexer, IndexedPicturesCountTheIndicesTheyUse) {
    test::PngPicture picture;
    picture.Width = 4;
    picture.Height = 1;
    picture.ColorType = 3;
    picture.Palette = test::DistinctColors(10);
    // Index 5 occurs twice and most of the ten palette entries not at all, so a count of pixels
    // (4) or of entries (10) would differ from the expected 3.
    picture.Samples = {1, 5, 5, 9};
    const std::vector<uint8_t> bytes = test::BuildPng(picture);
    const TIndexedImage image = ReadPngBytes(bytes.data(), bytes.size(), "indexed.png");
    EXPECT_EQ(image.Origin.Method, ColorMethod::Exact);
    EXPECT_EQ(image.Origin.SourceColors, 3u);
}

}  // namespace
}  // namespace quarvel
