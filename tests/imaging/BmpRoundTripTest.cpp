/*
 * Checks that bitmaps survive import followed by export. Files already in the writer's own layout
 * must come back byte for byte, both in memory and through files on disk. Other forms, such as
 * fewer bits, run lengths or true colour, are read, encoded and read again, and both pictures and
 * both exports must agree. Two more tests look at fixed offsets in the output for row padding and
 * the colour table.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/BmpWriter.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using test::BmpBuilder;
using test::PackRows;
using Rows = std::vector<std::vector<uint32_t>>;

TIndexedImage Read(const std::vector<uint8_t>& bytes) { return ReadBmpBytes(bytes.data(), bytes.size(), "trip.bmp"); }

// As 8-bit indices, each row takes one padding byte to reach 4. Files with a negative height pass
// true to PackRows to match.
const Rows ThreeByTwo = {{1, 2, 3}, {4, 5, 6}};

// Files laid out exactly as the writer lays them out.
struct CanonicalCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // The expected length follows from the format: 14 + 40 + 256 * 4 + 2 * 4 = 1086 with the
    // 40-byte header, and 14 + 12 + 256 * 3 + 2 * 4 = 802 with the core header, whose colours take
    // 3 bytes.
    size_t size;
};

void PrintTo(const CanonicalCase& c, std::ostream* out) { *out << c.name; }

class BmpCanonicalFiles : public ::testing::TestWithParam<CanonicalCase> {};

TEST_P(BmpCanonicalFiles, ExportAgainByteForByte) {
    const CanonicalCase& c = GetParam();
    // Stops here if the input itself has the wrong length, since matching it would then prove
    // nothing about the layout.
    ASSERT_EQ(c.bytes.size(), c.size);
    EXPECT_EQ(EncodeBmp(Read(c.bytes)), c.bytes);

    test::BmpTempFolder folder;
    const std::string out = folder.File("out.bmp");
    WriteBmpFile(ReadBmpFile(folder.Write("in.bmp", c.bytes)), out);
    EXPECT_EQ(test::ReadFileBytes(out), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BmpCanonicalFiles,
    ::testing::Values(
        CanonicalCase{"InfoBottomUp",
                      BmpBuilder()
                          .Size(3, 2)
                          .Resolution(3780, 3780)
                          .Colors(test::DistinctColors(256))
                          .Pixels(PackRows(ThreeByTwo, 8))
                          .Build(),
                      1086},
        CanonicalCase{
            "InfoTopDown",
            BmpBuilder().Size(3, -2).Colors(test::DistinctColors(256)).Pixels(PackRows(ThreeByTwo, 8, true)).Build(),
            1086},
        CanonicalCase{"Core",
                      BmpBuilder()
                          .HeaderSize(12)
                          .Size(3, 2)
                          .Colors(test::DistinctColors(256))
                          .Pixels(PackRows(ThreeByTwo, 8))
                          .Build(),
                      802}),
    [](const ::testing::TestParamInfo<CanonicalCase>& info) { return info.param.name; });

struct ImportCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

class BmpImportsSurviveExport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(BmpImportsSurviveExport, WithPictureColorsAndTraits) {
    const TIndexedImage first = Read(GetParam().bytes);
    const std::vector<uint8_t> exported = EncodeBmp(first);
    const TIndexedImage second = Read(exported);

    // The export need not have the same bytes as the imported file, so the comparison is between
    // the two pictures.
    EXPECT_EQ(test::IndexRows(second), test::IndexRows(first));
    EXPECT_EQ(second.Palette(), first.Palette());
    EXPECT_EQ(second.CoreHeader, first.CoreHeader);
    EXPECT_EQ(second.TopDown, first.TopDown);
    EXPECT_EQ(second.XPelsPerMeter, first.XPelsPerMeter);
    EXPECT_EQ(second.YPelsPerMeter, first.YPelsPerMeter);
    // A second export must reproduce the first, so further rounds of import and export change
    // nothing.
    EXPECT_EQ(EncodeBmp(second), exported);
}

// Packs red x * 16, green y * 16 and blue (x + y) * 8; at x = 2, y = 3 that is 0x203028. Neither
// side may exceed 16, or 16 * 16 = 256 would spill out of its 8 bits. A 16 x 16 gradient has 256
// distinct colours, as many as an 8-bit index can tell apart.
Rows Gradient(int width, int height) {
    Rows rows(height, std::vector<uint32_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] = uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t((x + y) * 8);
    return rows;
}

// Seven colours are just enough for indices up to 6, and the resolutions 100 and 200 differ so
// that swapping them would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpImportsSurviveExport,
    ::testing::Values(
        ImportCase{"OneBit", BmpBuilder()
                                 .Size(9, 2)
                                 .BitCount(1)
                                 .Colors(test::DistinctColors(2))
                                 .Pixels(PackRows({{1, 0, 1, 0, 1, 1, 1, 0, 1}, {0, 0, 0, 1, 1, 0, 0, 1, 1}}, 1))
                                 .Build()},
        ImportCase{"FourBitTopDown", BmpBuilder()
                                         .Size(3, -2)
                                         .BitCount(4)
                                         .Colors(test::DistinctColors(16))
                                         .Pixels(PackRows({{15, 0, 7}, {1, 2, 3}}, 4, true))
                                         .Build()},
        ImportCase{"EightBitCore",
                   BmpBuilder()
                       .HeaderSize(12)
                       .Size(3, 2)
                       .Colors(test::DistinctColors(256))
                       .Pixels(PackRows(ThreeByTwo, 8))
                       .Build()},
        ImportCase{"EightBitTopDownWithResolution", BmpBuilder()
                                                        .Size(3, -2)
                                                        .Resolution(100, 200)
                                                        .Colors(test::DistinctColors(7))
                                                        .Pixels(PackRows(ThreeByTwo, 8, true))
                                                        .Build()},
        ImportCase{"Rle8",
                   BmpBuilder()
                       .Size(4, 2)
                       .Compression(1)
                       .Colors(test::DistinctColors(256))
                       .Pixels({4, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1})
                       .Build()},
        ImportCase{"TrueColorFewColors", BmpBuilder()
                                               .Size(3, 2)
                                               .BitCount(24)
                                               .Pixels(PackRows({{0xFF0000, 0x00FF00, 0xFF0000}, {0, 0x123456, 0}}, 24))
                                               .Build()},
        ImportCase{"TrueColorManyColors",
                   BmpBuilder().Size(16, 16).BitCount(24).Pixels(PackRows(Gradient(16, 16), 24)).Build()}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

TEST(BmpRoundTrip, PaddingOfTheImportedFileIsWrittenAsZeros) {
    const std::vector<uint8_t> stored = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
    const std::vector<uint8_t> exported =
        EncodeBmp(Read(BmpBuilder().Size(3, 2).Colors(test::DistinctColors(256)).Pixels(stored).Build()));
    // Pixels start at 14 + 40 + 256 * 4 = 1078. The 0xEE filler bytes must not travel from the
    // imported file to the export.
    EXPECT_EQ(std::vector<uint8_t>(exported.begin() + 1078, exported.end()),
              (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(BmpRoundTrip, ShortColorTableIsExportedAsAFullTable) {
    const std::vector<uint8_t> exported =
        EncodeBmp(Read(BmpBuilder().Size(1, 1).Colors(test::DistinctColors(2)).Pixels({1, 0, 0, 0}).Build()));
    // The 1078 bytes before the pixels plus one row padded to 4 bytes.
    ASSERT_EQ(exported.size(), 1082u);
    EXPECT_EQ(exported[46], 0);  // biClrUsed 256
    EXPECT_EQ(exported[47], 1);
    // Colours start at offset 54 with 4 bytes each, so 58 is the second entry, stored as blue,
    // green, red and a zero.
    const std::vector<uint8_t> second(exported.begin() + 58, exported.begin() + 62);
    EXPECT_EQ(second, (std::vector<uint8_t>{0, 254, 1, 0}));
    // The 254 entries the imported file did not supply fill bytes 62 to 1077 and must be black.
    EXPECT_TRUE(std::all_of(exported.begin() + 62, exported.begin() + 1078, [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace quarvel
