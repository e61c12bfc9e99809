/*
 * Checks how run-length encoded bitmaps expand into palette indices. Each case gives raw codes,
 * which RleFile wraps into a file; Read decodes it and the resulting rows are compared with the
 * expected ones. Separate tests cover the colour table and traits of the result, the limit that
 * the header's image size puts on the data, and the refusal of compressed files with a negative
 * height.
 */
#include "imaging/BmpReader.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using test::BmpBuilder;
using Rows = std::vector<std::vector<uint32_t>>;

constexpr uint32_t Rle8 = 1;
constexpr uint32_t Rle4 = 2;

TIndexedImage Read(const std::vector<uint8_t>& bytes) { return ReadBmpBytes(bytes.data(), bytes.size(), "rle.bmp"); }

// Returns the builder unfinished, so a test can still set the resolution or image size before
// Build. With 256 or 16 colours, no index that a code can hold lies outside the palette.
BmpBuilder RleFile(uint32_t compression, int32_t width, int32_t height, const std::vector<uint8_t>& data) {
    return BmpBuilder()
        .Size(width, height)
        .BitCount(compression == Rle8 ? 8 : 4)
        .Compression(compression)
        .Colors(test::DistinctColors(compression == Rle8 ? 256 : 16))
        .Pixels(data);
}

struct RleCase {
    const char* name;
    uint32_t compression;
    int32_t width;
    int32_t height;
    // Pairs of count and value, where a zero count starts an escape. With width 3, {5, 9, 0, 0, 1,
    // 4, 0, 1} asks for five 9s but keeps three, ends the line, draws one 4 and ends the bitmap,
    // giving {4, 0, 0} above {9, 9, 9}. Pixels that no code reaches stay 0.
    std::vector<uint8_t> data;
    Rows expected;  // top row first
};

void PrintTo(const RleCase& c, std::ostream* out) { *out << c.name; }

class BmpRleStreams : public ::testing::TestWithParam<RleCase> {};

TEST_P(BmpRleStreams, ExpandToTheStoredIndices) {
    const RleCase& c = GetParam();
    const TIndexedImage image = Read(RleFile(c.compression, c.width, c.height, c.data).Build());
    EXPECT_EQ(test::IndexRows(image), c.expected);
}

// Rows are stored bottom row first, so the first codes fill the last picture row.
INSTANTIATE_TEST_SUITE_P(
    Codes, BmpRleStreams,
    ::testing::Values(
        RleCase{"Rle8RunsAbsoluteEndOfLineDelta",
                Rle8,
                6,
                3,
                {3, 5, /*odd absolute run, padded:*/ 0, 3, 7, 8, 9, 0, /*end of line:*/ 0, 0,
                 /*delta right 2 up 1:*/ 0, 2, 2, 1, 2, 4, /*end of bitmap:*/ 0, 1},
                {{0, 0, 4, 4, 0, 0}, {0, 0, 0, 0, 0, 0}, {5, 5, 5, 7, 8, 9}}},
        RleCase{"Rle4RunsAlternateNibblesAndOddAbsoluteRunsPad",
                Rle4,
                7,
                2,
                {5, 0x12, /*3 pixels, 2 bytes, clipped at the edge:*/ 0, 3, 0x34, 0x50, 0, 0,
                 /*5 pixels in 3 bytes plus padding:*/ 0, 5, 0x67, 0x89, 0xA0, 0, 0, 1},
                {{6, 7, 8, 9, 10, 0, 0}, {1, 2, 1, 2, 1, 3, 4}}},
        RleCase{
            "Rle8RunsPastTheEdgeAreClippedNotWrapped", Rle8, 3, 2, {5, 9, 0, 0, 1, 4, 0, 1}, {{4, 0, 0}, {9, 9, 9}}},
        RleCase{"Rle8EvenAbsoluteRunHasNoPadding", Rle8, 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {{1, 2, 3, 4}}},
        RleCase{"Rle8DataEndingWithoutEndCodeKeepsWhatWasDecoded", Rle8, 4, 2, {2, 7, 0}, {{0, 0, 0, 0}, {7, 7, 0, 0}}},
        RleCase{"Rle8AbsoluteRunCutByTheEndOfData", Rle8, 4, 1, {0, 4, 1, 2}, {{1, 2, 0, 0}}},
        RleCase{"Rle4DeltaWithinARow", Rle4, 6, 1, {1, 0x30, 0, 2, 3, 0, 2, 0x55, 0, 1}, {{3, 0, 0, 0, 5, 5}}},
        RleCase{"DeltaPastTheTopRowStopsDecoding", Rle8, 2, 2, {1, 1, 0, 2, 0, 9, 2, 2}, {{0, 0}, {1, 0}}},
        RleCase{"CodesAfterEndOfBitmapAreIgnored", Rle8, 2, 1, {1, 3, 0, 1, 2, 8}, {{3, 0}}}),
    [](const ::testing::TestParamInfo<RleCase>& info) { return info.param.name; });

TEST(BmpRleReader, KeepsTheColorTableAndOnlyTheCoreTrait) {
    const TIndexedImage image = Read(RleFile(Rle8, 2, 1, {2, 200, 0, 1}).Resolution(3780, 3780).Build());
    EXPECT_EQ(test::IndexRows(image), (Rows{{200, 200}}));
    EXPECT_EQ(image.Palette()[200], test::DistinctColors(256)[200]);
    EXPECT_FALSE(image.CoreHeader);
    EXPECT_FALSE(image.TopDown);
    // The file states 3780 for both directions, yet the picture holds 0: compressed files do not
    // pass their resolution on.
    EXPECT_EQ(image.XPelsPerMeter, 0);
    EXPECT_EQ(image.YPelsPerMeter, 0);
}

TEST(BmpRleReader, SizeImageLimitsTheCompressedDataUnlessItIsZero) {
    const std::vector<uint8_t> data = {2, 1, 0, 0, 2, 2, 0, 1};
    EXPECT_EQ(test::IndexRows(Read(RleFile(Rle8, 2, 2, data).SizeImage(0).Build())), (Rows{{2, 2}, {1, 1}}));
    // Four bytes cover the run of 1s and the end of line, so the codes for the top row are cut off
    // and it stays 0.
    EXPECT_EQ(test::IndexRows(Read(RleFile(Rle8, 2, 2, data).SizeImage(4).Build())), (Rows{{0, 0}, {1, 1}}));
}

TEST(BmpRleReader, CompressedDataStoredTopRowFirstIsNotABitmap) {
    for (uint32_t compression : {Rle8, Rle4}) {
        try {
            // The data is just an end-of-bitmap code, which leaves the negative height as the
            // reason for refusal.
            Read(RleFile(compression, 2, -2, {0, 1}).Build());
            ADD_FAILURE() << "compression " << compression << " read top-down";
        } catch (const BmpError& error) {
            EXPECT_EQ(error.Cause(), BmpErrorCause::NotValidBitmap);
        }
    }
}

}  // namespace
}  // namespace quarvel
