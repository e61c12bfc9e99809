/*
 * Checks how 16-, 24- and 32-bit bitmaps are turned into pictures with one palette index per
 * pixel. Each reader test assembles a file in memory with BmpBuilder and PackRows, passes it
 * through Read, and compares the colours seen through the palette with those stored. Pictures of
 * up to 252 colours must come out exact, with the palette in order of first appearance. Above
 * that, the fixed conversion palette is tested on request, and two further tests check that
 * palette and its nearest-entry search directly.
 */
#include "imaging/BmpReader.h"
#include "imaging/ConversionPalette.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using test::BmpBuilder;
using test::PackRows;
using Rows = std::vector<std::vector<uint32_t>>;

constexpr uint32_t BiBitfields = 3;

// The bytes come from memory, so "deep.bmp" is just the name handed to the reader. The reduction
// matters once a picture has more than 252 colours, which is why the tests with small pictures
// leave it at the default.
TIndexedImage Read(const std::vector<uint8_t>& bytes, ColorReduction reduction = ColorReduction::Quantize) {
    return ReadBmpBytes(bytes.data(), bytes.size(), "deep.bmp", reduction);
}

// One stored pixel form and what it must decode to. The rows of stored and colours match pixel for
// pixel, and masks, when not empty, needs three values in the order red, green, blue. At least one
// stored row is required, because the width is taken from the first.
struct DepthCase {
    const char* name;
    uint32_t headerSize;
    uint16_t bitCount;
    uint32_t compression;
    std::vector<uint32_t> masks;  // empty: none written
    Rows stored;                  // pixel values as the file holds them, top row first
    Rows colours;                 // the colours they must show, 0xRRGGBB
};

// GoogleTest finds this overload by argument type and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

class BmpTrueColorDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpTrueColorDepths, DecodeToExactColors) {
    const DepthCase& c = GetParam();
    // Both row orders must give the same picture, so each case runs twice against one expected
    // result.
    for (bool topDown : {false, true}) {
        if (topDown && c.headerSize == 12)
            continue;  // a core header cannot say top-down
        BmpBuilder builder;
        // The sign of the height and the flag to PackRows have to agree: a negative height
        // announces the top row first, and the bytes must then really be in that order.
        builder.HeaderSize(c.headerSize)
            .Size(int32_t(c.stored[0].size()), topDown ? -int32_t(c.stored.size()) : int32_t(c.stored.size()))
            .BitCount(c.bitCount)
            .Compression(c.compression)
            .Pixels(PackRows(c.stored, c.bitCount, topDown));
        if (!c.masks.empty())
            builder.Masks(c.masks[0], c.masks[1], c.masks[2]);
        const TIndexedImage image = Read(builder.Build());
        EXPECT_EQ(test::ColorRows(image), c.colours) << (topDown ? "top-down" : "bottom-up");
        // The rows are already put in display order, so even a top-down file yields a picture that
        // is not marked top-down.
        EXPECT_FALSE(image.TopDown);
        EXPECT_EQ(image.CoreHeader, c.headerSize == 12);
    }
}

// Each case: the header and pixel form on one line, what the file holds and
// what it must show on the next.
const std::vector<uint32_t> NoMasks;
// Red, green, blue, the order in which DepthCase passes them to the builder.
const std::vector<uint32_t> Masks565 = {0xF800, 0x07E0, 0x001F};
const std::vector<uint32_t> Masks101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};

// The expected channels are the masked value scaled to 0..255 and rounded. In 5-6-5, 0x8410 holds
// red 16 of 31, which gives 131.6 and so 0x84, and green 32 of 63, which gives 129.5 and so 0x82.
// A mask with a gap scales the same way: under green mask 0x80000001, pixel 0x80000000 gives 0xFF
// but pixel 1 rounds to 0. A zero mask gives 0 rather than a division by zero. Case names become
// part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpTrueColorDepths,
    ::testing::Values(
        DepthCase{"Info24", 40, 24, 0, NoMasks,
                  {{0x102030, 0xFFFFFF}, {0x000000, 0xA0B0C0}}, {{0x102030, 0xFFFFFF}, {0x000000, 0xA0B0C0}}},
        DepthCase{"Core24", 12, 24, 0, NoMasks,
                  {{0x123456, 0x654321, 0x000001}}, {{0x123456, 0x654321, 0x000001}}},
        // The fourth byte of a plain 32-bit pixel is ignored.
        DepthCase{"Info32", 40, 32, 0, NoMasks,
                  {{0xFF102030, 0x00FFFFFF}}, {{0x102030, 0xFFFFFF}}},
        // 16-bit without masks is 5-5-5; the top bit is unused.
        DepthCase{"Info16Is555", 40, 16, 0, NoMasks,
                  {{0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000}}, {{0xFF0000, 0x00FF00, 0x0000FF, 0x848484, 0x000000}}},
        DepthCase{"Bitfields565AfterInfoHeader", 40, 16, BiBitfields, Masks565,
                  {{0xF800, 0x07E0, 0x001F, 0x8410, 0xFFFF}}, {{0xFF0000, 0x00FF00, 0x0000FF, 0x848284, 0xFFFFFF}}},
        DepthCase{"Bitfields565InV4Header", 108, 16, BiBitfields, Masks565,
                  {{0xF800, 0x8410}}, {{0xFF0000, 0x848284}}},
        DepthCase{"Bitfields101010InV5Header", 124, 32, BiBitfields, Masks101010,
                  {{0x3FF00000, 0x000FFC00, 0x000003FF, 0x20080200, 0xC0000000}},
                  {{0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x000000}}},
        DepthCase{"Bitfields101010AfterInfoHeader", 40, 32, BiBitfields, Masks101010,
                  {{0x3FFFFFFF}}, {{0xFFFFFF}}},
        DepthCase{"BitfieldsInA56ByteHeader", 56, 32, BiBitfields, {0x0000FF00, 0x00FF0000, 0xFF000000},
                  {{0x332211AA}}, {{0x112233}}},
        DepthCase{"ZeroMaskGivesZeroChannel", 40, 16, BiBitfields, {0xF800, 0, 0x001F},
                  {{0xFFFF}}, {{0xFF00FF}}},
        DepthCase{"FullWidthAndOverlappingMasks", 40, 32, BiBitfields, {0xFFFFFFFF, 0x80000001, 0x00000001},
                  {{0xFFFFFFFF, 0x80000000, 0x00000001}}, {{0xFFFFFF, 0x80FF00, 0x0000FF}}},
        DepthCase{"OneBitMasks", 40, 16, BiBitfields, {0x8000, 0x0001, 0x0100},
                  {{0x8101, 0x0000}}, {{0xFFFFFF, 0x000000}}}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// The colours a picture shows, each once, in the order of their first appearance.
std::vector<uint32_t> Distinct(const Rows& rows) {
    // The linear search keeps the order of first appearance, which the lossless test compares with
    // the palette entry by entry. Its quadratic cost is harmless for a few hundred colours.
    std::vector<uint32_t> seen;
    for (const auto& row : rows)
        for (uint32_t colour : row)
            if (std::find(seen.begin(), seen.end(), colour) == seen.end())
                seen.push_back(colour);
    return seen;
}

// A picture of `count` distinct colours spread over the whole cube, 16 per row.
Rows ManyColors(int count) {
    // The row count is rounded up, and the pixels left over repeat the last colour. For 253
    // colours that is 16 rows or 256 pixels, the last three showing colour 252 again, so the
    // number of distinct colours stays at count.
    Rows rows((count + 15) / 16, std::vector<uint32_t>(16, 0));
    for (int i = 0; i < int(rows.size()) * 16; ++i) {
        const uint32_t n = uint32_t(std::min(i, count - 1));
        // Multiplying by an odd number modulo 2^24 is one-to-one, so different n below 2^24 never
        // give the same colour. An even factor would lose that guarantee.
        rows[i / 16][i % 16] = (n * 0x9E3779B1u) & 0xFFFFFF;
    }
    return rows;
}

TEST(BmpTrueColorReader, FewColorsKeepEveryColorInOrderOfFirstAppearance) {
    const Rows colours = {{0x0000FF, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x00FF00, 0x123456}};
    const TIndexedImage image = Read(BmpBuilder().Size(3, 2).BitCount(24).Pixels(PackRows(colours, 24)).Build());
    // Blue comes first and gets 0, green 1, white 2 and 0x123456 3; the repeats reuse their
    // earlier index.
    EXPECT_EQ(test::IndexRows(image), (Rows{{0, 1, 0}, {2, 1, 3}}));
    EXPECT_EQ(test::ColorRows(image), colours);
    // Entries beyond the four colours found must stay at their default value.
    for (int i = 4; i < 256; ++i)
        EXPECT_EQ(image.Palette()[i], Rgb{}) << "entry " << i;
}

TEST(BmpTrueColorReader, UpTo252ColorsConvertLosslessly) {
    const Rows colours = ManyColors(252);
    // Guards the test itself: with fewer distinct colours the upper limit would not be reached.
    ASSERT_EQ(Distinct(colours).size(), 252u);
    const TIndexedImage image =
        Read(BmpBuilder().Size(16, int32_t(colours.size())).BitCount(24).Pixels(PackRows(colours, 24)).Build());
    EXPECT_EQ(test::ColorRows(image), colours);
    const std::vector<uint32_t> order = Distinct(colours);
    for (size_t i = 0; i < order.size(); ++i) {
        const Rgb entry = image.Palette()[i];
        EXPECT_EQ(uint32_t(entry.Red) << 16 | uint32_t(entry.Green) << 8 | entry.Blue, order[i]) << "entry " << i;
    }
}

// The channels are subtracted as signed ints, since a difference may be negative. The largest sum,
// 3 * 255 * 255 = 195075, fits easily.
uint32_t SquaredDistance(const Rgb& a, uint32_t colour) {
    const int dr = a.Red - int(colour >> 16 & 0xFF);
    const int dg = a.Green - int(colour >> 8 & 0xFF);
    const int db = a.Blue - int(colour & 0xFF);
    return uint32_t(dr * dr + dg * dg + db * db);
}

// Asked for, more than 252 colors go through the fixed palette: nearest
// colour, never one of the entries the editor reserves for its cursors.
TEST(BmpTrueColorReader, ManyColorsMapToTheNearestConversionEntryBelow252WhenTheFixedPaletteIsChosen) {
    Rows colors = ManyColors(253);
    // White and black are planted at known places for the exact checks at the end. The generator's
    // own black at the first pixel moves to the second, so the picture still has 253 colours.
    colors[0][0] = 0xFFFFFF;
    colors[0][1] = 0x000000;
    ASSERT_GT(Distinct(colors).size(), 252u);
    const TIndexedImage image =
        Read(BmpBuilder().Size(16, int32_t(colors.size())).BitCount(32).Pixels(PackRows(colors, 32)).Build(),
             ColorReduction::Fixed);

    EXPECT_EQ(image.Palette(), ConversionPalette());
    EXPECT_EQ(image.Origin.Method, ColorMethod::Fixed);
    EXPECT_EQ(image.Origin.SourceColors, uint32_t(Distinct(colors).size()));
    for (size_t y = 0; y < colors.size(); ++y) {
        for (size_t x = 0; x < 16; ++x) {
            const uint8_t index = image.PixelRow(int32_t(y))[x];
            ASSERT_LT(index, 252) << x << "," << y;
            // Distances are compared instead of indexes, because two entries may be equally near
            // and either is then a correct answer.
            uint32_t best = UINT32_MAX;
            for (int i = 0; i < 252; ++i)
                best = std::min(best, SquaredDistance(image.Palette()[i], colors[y][x]));
            EXPECT_EQ(SquaredDistance(image.Palette()[index], colors[y][x]), best) << x << "," << y;
        }
    }
    // The fixed palette holds pure white and pure black, so these two pixels must be matched
    // without any error.
    EXPECT_EQ(image.Palette()[image.PixelRow(0)[0]], (Rgb{255, 255, 255}));
    EXPECT_EQ(image.Palette()[image.PixelRow(0)[1]], (Rgb{0, 0, 0}));
}

TEST(ConversionPalette, HasNoDuplicatesBlackAndWhiteAndLeavesTheReservedEntriesBlack) {
    const PaletteColors& palette = ConversionPalette();
    // The search for duplicates stops at 252, because the four reserved entries are all black and
    // equal each other as well as the usable black.
    for (int i = 0; i < 252; ++i)
        for (int j = i + 1; j < 252; ++j)
            ASSERT_NE(palette[i], palette[j]) << i << " and " << j;
    for (int i = 252; i < 256; ++i)
        EXPECT_EQ(palette[i], Rgb{});
    // Both searches end before entry 252: finding black only among the reserved entries would
    // leave black pixels without a usable match.
    EXPECT_NE(std::find(palette.begin(), palette.begin() + 252, Rgb{255, 255, 255}), palette.begin() + 252);
    EXPECT_NE(std::find(palette.begin(), palette.begin() + 252, Rgb{0, 0, 0}), palette.begin() + 252);
}

TEST(ConversionPalette, NearestIndexIsTheNearestEntryForEveryGreyAndPrimary) {
    const PaletteColors& palette = ConversionPalette();
    for (int v = 0; v < 256; ++v) {
        // Each v gives a grey and three pure shades: 0x80 becomes 0x808080, 0x800000, 0x008000 and
        // 0x000080.
        for (uint32_t colour : {uint32_t(v * 0x010101), uint32_t(v << 16), uint32_t(v << 8), uint32_t(v)}) {
            const uint8_t index = NearestConversionIndex(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
            ASSERT_LT(index, ConversionColorCount);
            uint32_t best = UINT32_MAX;
            for (int i = 0; i < ConversionColorCount; ++i)
                best = std::min(best, SquaredDistance(palette[i], colour));
            EXPECT_EQ(SquaredDistance(palette[index], colour), best) << std::hex << colour;
        }
    }
}

// Three table entries lie between the header and the pixel, so reading pixels straight after the
// header would give a wrong colour.
TEST(BmpTrueColorReader, ColorTableAfterATrueColorHeaderIsSkipped) {
    const TIndexedImage image = Read(BmpBuilder()
                                         .Size(1, 1)
                                         .BitCount(24)
                                         .Colors(test::DistinctColors(3))
                                         .Pixels(PackRows({{0xABCDEF}}, 24))
                                         .Build());
    EXPECT_EQ(test::ColorRows(image), (Rows{{0xABCDEF}}));
}

TEST(BmpTrueColorReader, ShortPixelDataLeavesTheMissingPixelsBlack) {
    std::vector<uint8_t> pixels = PackRows({{0x111111, 0x222222}, {0x333333, 0x444444}}, 24);
    // Two 24-bit pixels take 6 bytes, padded to 8 per row. Rows are stored bottom first, so the 3
    // bytes after the full row are the top row's left pixel. The picture must keep its full size
    // and no error is raised.
    pixels.resize(8 + 3);  // the bottom row and one pixel of the top row
    const TIndexedImage image = Read(BmpBuilder().Size(2, 2).BitCount(24).Pixels(pixels).Build());
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(test::ColorRows(image), (Rows{{0x111111, 0x000000}, {0x333333, 0x444444}}));
}

TEST(BmpTrueColorReader, ResolutionAndTopDownAreNotKept) {
    const TIndexedImage image =
        Read(BmpBuilder().Size(1, -1).BitCount(24).Resolution(3780, 3780).Pixels(PackRows({{1}}, 24, true)).Build());
    EXPECT_FALSE(image.TopDown);
    EXPECT_EQ(image.XPelsPerMeter, 0);
    EXPECT_EQ(image.YPelsPerMeter, 0);
}

// Each row is one 16-bit pixel padded to 4 bytes, so the pixel data is 8 bytes long. A size of 0
// means not given, and 99 is more than the file holds, so both fall back to all the data. A size
// of 4 fits and is obeyed: just the bottom row is read and the top one stays black.
TEST(BmpTrueColorReader, BitfieldSizeImageIsUsedWhenItFits) {
    const Rows stored = {{0xF800}, {0x001F}};
    const auto build = [&](uint32_t sizeImage) {
        return BmpBuilder()
            .Size(1, 2)
            .BitCount(16)
            .Compression(BiBitfields)
            .Masks(0xF800, 0x07E0, 0x001F)
            .SizeImage(sizeImage)
            .Pixels(PackRows(stored, 16))
            .Build();
    };
    EXPECT_EQ(test::ColorRows(Read(build(0))), (Rows{{0xFF0000}, {0x0000FF}}));
    EXPECT_EQ(test::ColorRows(Read(build(99))), (Rows{{0xFF0000}, {0x0000FF}}));
    EXPECT_EQ(test::ColorRows(Read(build(4))), (Rows{{0x000000}, {0x0000FF}}));
}

}  // namespace
}  // namespace quarvel
