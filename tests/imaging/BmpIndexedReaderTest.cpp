/*
 * Builds small BMP files in memory with BmpBuilder, decodes them through Read and compares the
 * picture with the rows that went in. Rows are written in the order seen on screen, top row first;
 * PackRows turns them into stored bytes, so a test can compare IndexRows with its own input
 * whichever way the file is stored. Where the layout itself is the subject, the bytes are given by
 * hand or cut short.
 */
#include "imaging/BmpReader.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using test::BmpBuilder;
using test::PackRows;
using Rows = std::vector<std::vector<uint32_t>>;

// A 5 x 3 picture whose indices use every bit of the depth.
Rows SampleIndices(uint16_t bitCount) {
    // The largest index: 1, 15 or 255 for 1, 4 or 8 bits.
    const uint32_t top = (1u << bitCount) - 1;
    // For one bit top - 1 is 0, so the last pixel adds 1 and becomes 1; for 4 and 8 bits it stays
    // 14 and 254. The three rows differ at each depth, so swapped rows are noticed.
    return {{0, 1, top, top - 1, 1}, {top, 0, 0, 1, top}, {1, top, 1, 0, top - 1 + (bitCount == 1)}};
}

TIndexedImage Read(const std::vector<uint8_t>& bytes) { return ReadBmpBytes(bytes.data(), bytes.size(), "test.bmp"); }

struct IndexedCase {
    const char* name;
    uint32_t headerSize;
    uint16_t bitCount;
    bool topDown;
};

void PrintTo(const IndexedCase& c, std::ostream* out) { *out << c.name; }

class BmpIndexedDepths : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(BmpIndexedDepths, KeepIndicesAndTheFileColorTable) {
    const IndexedCase& c = GetParam();
    const Rows rows = SampleIndices(c.bitCount);
    const int tableSize = 1 << c.bitCount;
    // A negative height marks a file stored top row first, and PackRows gets the same flag, so the
    // decoded rows must equal the input in both directions.
    const std::vector<uint8_t> bytes = BmpBuilder()
                                           .HeaderSize(c.headerSize)
                                           .Size(5, c.topDown ? -3 : 3)
                                           .BitCount(c.bitCount)
                                           .Resolution(3780, 2835)
                                           .Colors(test::DistinctColors(tableSize))
                                           .Pixels(PackRows(rows, c.bitCount, c.topDown))
                                           .Build();
    const TIndexedImage image = Read(bytes);

    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 3);
    EXPECT_EQ(test::IndexRows(image), rows);
    const std::vector<Rgb> table = test::DistinctColors(tableSize);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.Palette()[i], i < tableSize ? table[i] : Rgb{}) << "entry " << i;

    // The direction and resolution of the file are expected back only from 8-bit files:
    // Info4TopDown must give correct rows yet TopDown false and resolution 0. A 12-byte core
    // header has no resolution fields, so Core8 gives 0 as well.
    const bool plainEightBit = c.bitCount == 8;
    const bool core = c.headerSize == 12;
    EXPECT_EQ(image.CoreHeader, core);
    EXPECT_EQ(image.TopDown, plainEightBit && c.topDown);
    EXPECT_EQ(image.XPelsPerMeter, plainEightBit && !core ? 3780 : 0);
    EXPECT_EQ(image.YPelsPerMeter, plainEightBit && !core ? 2835 : 0);
}

// No core case is top-down, because the height in that header is unsigned and cannot be negative.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpIndexedDepths,
    ::testing::Values(IndexedCase{"Core1", 12, 1, false}, IndexedCase{"Core4", 12, 4, false},
                      IndexedCase{"Core8", 12, 8, false}, IndexedCase{"Info1", 40, 1, false},
                      IndexedCase{"Info4", 40, 4, false}, IndexedCase{"Info8", 40, 8, false},
                      IndexedCase{"Info1TopDown", 40, 1, true}, IndexedCase{"Info4TopDown", 40, 4, true},
                      IndexedCase{"Info8TopDown", 40, 8, true}, IndexedCase{"V4Eight", 108, 8, false},
                      IndexedCase{"V5EightTopDown", 124, 8, true}, IndexedCase{"Header64Four", 64, 4, false},
                      IndexedCase{"Header52Eight", 52, 8, false}),
    [](const ::testing::TestParamInfo<IndexedCase>& info) { return info.param.name; });

TEST(BmpIndexedReader, BottomUpRowZeroIsTheLastStoredRow) {
    // Three pixels take three bytes and a zero pads the row to four.
    const std::vector<uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // as stored
    const TIndexedImage bottomUp =
        Read(BmpBuilder().Size(3, 2).Colors(test::DistinctColors(256)).Pixels(pixels).Build());
    const TIndexedImage topDown =
        Read(BmpBuilder().Size(3, -2).Colors(test::DistinctColors(256)).Pixels(pixels).Build());
    EXPECT_EQ(test::IndexRows(bottomUp), (Rows{{4, 5, 6}, {1, 2, 3}}));
    EXPECT_EQ(test::IndexRows(topDown), (Rows{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_FALSE(bottomUp.TopDown);
    EXPECT_TRUE(topDown.TopDown);
}

// A short colour table: entries past it are black, and pixels that use
// them keep their index.
TEST(BmpIndexedReader, ShortColorTableLeavesTheRestBlack) {
    const Rows rows = {{0, 1, 2, 200}};
    const TIndexedImage image =
        Read(BmpBuilder().Size(4, 1).Colors(test::DistinctColors(3)).Pixels(PackRows(rows, 8)).Build());
    EXPECT_EQ(test::IndexRows(image), rows);
    EXPECT_EQ(image.Palette()[2], test::DistinctColors(3)[2]);
    EXPECT_EQ(image.Palette()[3], Rgb{});
    EXPECT_EQ(image.Palette()[200], Rgb{});
}

TEST(BmpIndexedReader, ColorTableOfMoreThan256EntriesKeepsTheFirst256) {
    std::vector<Rgb> table = test::DistinctColors(256);
    table.push_back(Rgb{1, 2, 3});
    table.push_back(Rgb{4, 5, 6});
    // The pixels follow 258 entries, 1032 bytes of table. A reader that looked for them after 256
    // would take the bytes of the extra colours as indices.
    const TIndexedImage image = Read(BmpBuilder().Size(2, 1).Colors(table).Pixels({7, 255, 0, 0}).Build());
    EXPECT_EQ(test::IndexRows(image), (Rows{{7, 255}}));
    EXPECT_EQ(image.Palette()[255], table[255]);
}

TEST(BmpIndexedReader, OneBitFileWithAFullTableKeepsAllEntries) {
    // Nine pixels need two bytes, 10110001 and then a 1 in the top bit of the next, so the last
    // pixel tests the step to a new byte. Entry 100 cannot be used by a one-bit pixel but must
    // still be loaded.
    const TIndexedImage image = Read(BmpBuilder()
                                         .Size(9, 1)
                                         .BitCount(1)
                                         .Colors(test::DistinctColors(256))
                                         .Pixels(PackRows({{1, 0, 1, 1, 0, 0, 0, 1, 1}}, 1))
                                         .Build());
    EXPECT_EQ(test::IndexRows(image), (Rows{{1, 0, 1, 1, 0, 0, 0, 1, 1}}));
    EXPECT_EQ(image.Palette()[100], test::DistinctColors(256)[100]);
}

TEST(BmpIndexedReader, PixelOffsetIsHonouredOnlyWhenItPointsPastTheTable) {
    const Rows rows = {{9, 8, 7}};
    const BmpBuilder gapped =
        BmpBuilder().Size(3, 1).Colors(test::DistinctColors(16)).Gap(10).Pixels(PackRows(rows, 8));
    EXPECT_EQ(test::IndexRows(Read(gapped.Build())), rows);

    const BmpBuilder plain = BmpBuilder().Size(3, 1).Colors(test::DistinctColors(16)).Pixels(PackRows(rows, 8));
    // The table ends at 14 + 40 + 64 = 118. Offsets 0, 14 and 117 lie before that and 100000 lies
    // past the end of the file; in each case the pixels are expected right after the table.
    const uint32_t tableEnd = 14 + 40 + 16 * 4;
    for (uint32_t offBits : {0u, 14u, tableEnd - 1, 100000u})
        EXPECT_EQ(test::IndexRows(Read(BmpBuilder(plain).OffBits(offBits).Build())), rows) << "bfOffBits " << offBits;
}

TEST(BmpIndexedReader, SizeImageIsIgnoredForPlainFiles) {
    const Rows rows = {{1, 2, 3}, {4, 5, 6}};
    for (uint32_t sizeImage : {0u, 3u, 8u, 1000u}) {
        const TIndexedImage image = Read(BmpBuilder()
                                             .Size(3, 2)
                                             .Colors(test::DistinctColors(8))
                                             .SizeImage(sizeImage)
                                             .Pixels(PackRows(rows, 8))
                                             .Build());
        EXPECT_EQ(test::IndexRows(image), rows) << "biSizeImage " << sizeImage;
    }
}

// A file that ends inside its pixels is read at full size; pixels it does not
// hold take index 0.
TEST(BmpIndexedReader, ShortPixelDataGivesAFullSizePicture) {
    struct Case {
        uint16_t bitCount;
        size_t keptBytes;
        Rows expected;
    };
    const Rows rows = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    // Rows are stored bottom first. At 8 bits a row takes 8 bytes, so 10 bytes hold the bottom row
    // and two pixels of the middle one. At 4 bits a row takes 4, and the fifth byte holds two
    // pixels; at 1 bit 4 bytes are exactly one row.
    const Case cases[] = {
        {8, 10, {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}}},
        {8, 0, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {4, 5, {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}}},
        {1, 4, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = PackRows(rows, c.bitCount);
        pixels.resize(c.keptBytes);
        const TIndexedImage image =
            Read(BmpBuilder().Size(5, 3).BitCount(c.bitCount).Colors(test::DistinctColors(2)).Pixels(pixels).Build());
        EXPECT_EQ(test::IndexRows(image), c.expected) << c.bitCount << " bits, " << c.keptBytes << " bytes";
    }
}

}  // namespace
}  // namespace quarvel
