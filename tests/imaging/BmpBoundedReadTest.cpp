#include "imaging/BmpLayout.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/BmpWriter.h"
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"
#include "imaging/RegularFile.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quarvel {
namespace {

using test::BmpBuilder;
using test::PackRows;
using Rows = std::vector<std::vector<uint32_t>>;

// Stands for a file of `picture` followed by a tail of junk as long as asked
// (a terabyte costs nothing here), and counts what the reader takes from it.
class JunkTailSource : public ByteSource {
public:
    JunkTailSource(ByteSource& inner, uint64_t tail) : inner_(inner), size_(inner.Size() + tail) {}

    uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return inner_.Name(); }

    size_t ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) override {
        size_t done = 0;
        for (size_t i = 0; i < count && offset < size_; ++i) {
            const size_t part = size_t(std::min<uint64_t>(spans[i].Size, size_ - offset));
            const size_t real = offset < inner_.Size() ? inner_.ReadAt(offset, spans[i].Data,
                                                                       size_t(std::min<uint64_t>(part, inner_.Size() - offset)))
                                                       : 0;
            std::memset(spans[i].Data + real, 0xAB, part - real);
            offset += part;
            done += part;
            BytesRead += part;
            LargestRead = std::max<uint64_t>(LargestRead, part);
            FurthestEnd = std::max(FurthestEnd, offset);
        }
        return done;
    }
    using ByteSource::ReadAt;

    uint64_t BytesRead = 0;
    uint64_t LargestRead = 0;
    uint64_t FurthestEnd = 0;

private:
    ByteSource& inner_;
    uint64_t size_;
};

std::vector<uint8_t> Pixels(const TIndexedImage& image) {
    return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t(image.Width()) * size_t(image.Height()));
}

struct TailCase {
    const char* name;
    std::vector<uint8_t> file;
    uint64_t picturePart;  // headers, tables and the most pixel data the picture can need
    bool tailIsPixelData;  // run-length codes go on into the tail up to the bound
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class BmpJunkTail : public ::testing::TestWithParam<TailCase> {};

// However long the tail, the reader reads the headers and the pixel data the
// picture can need and nothing after them, and (where the tail is not read as
// pixel data) the picture is the one the bare file gives.
TEST_P(BmpJunkTail, CostsThePictureNotTheFile) {
    const TailCase& c = GetParam();
    MemoryByteSource bare(c.file.data(), c.file.size(), "tail.bmp");
    const TIndexedImage expected = ReadBmpSource(bare);
    JunkTailSource tailed(bare, uint64_t(1) << 40);

    const TIndexedImage picture = ReadBmpSource(tailed);

    EXPECT_EQ(picture.Width(), expected.Width());
    EXPECT_EQ(picture.Height(), expected.Height());
    if (!c.tailIsPixelData) {
        EXPECT_EQ(Pixels(picture), Pixels(expected));
    }
    EXPECT_EQ(picture.Palette(), expected.Palette());
    EXPECT_LE(tailed.FurthestEnd, c.picturePart);
    EXPECT_LE(tailed.BytesRead, 2 * c.picturePart);  // true colour may be read twice
    EXPECT_LE(tailed.LargestRead, c.picturePart);
}

std::vector<uint8_t> RleWithoutEnd() {
    // Two pixels of row 0, then no line end and no end of bitmap: the junk
    // after it (0xAB 0xAB, runs past the right edge) would go on for ever.
    return BmpBuilder()
        .Size(4, 2)
        .BitCount(8)
        .Compression(1)
        .SizeImage(0xFFFFFFFF)
        .Colors(test::DistinctColors(256))
        .Pixels({2, 7})
        .Build();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BmpJunkTail,
    ::testing::Values(
        TailCase{"EightBit", BmpBuilder().Size(40, 24).Colors(test::DistinctColors(256))
                                 .Pixels(std::vector<uint8_t>(40 * 24, 5)).Build(),
                 14 + 40 + 1024 + 40 * 24, false},
        TailCase{"FourBit", BmpBuilder().Size(5, 3).BitCount(4).Colors(test::DistinctColors(16))
                                .Pixels(PackRows({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}}, 4)).Build(),
                 14 + 40 + 64 + 4 * 3, false},
        TailCase{"TrueColor", BmpBuilder().Size(2, 2).BitCount(24)
                                   .Pixels(PackRows({{0x102030, 0x405060}, {0x708090, 0xA0B0C0}}, 24)).Build(),
                 14 + 40 + 8 * 2, false},
        // The declared 4 GiB stream is cut to the longest one a 4 x 2 picture can need.
        TailCase{"RunLengthWithoutEnd", RleWithoutEnd(), 14 + 40 + 1024 + bmp::MaxRunLengthBytes(4, 2), true}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// The longest stream bound holds the densest real encoding: one two-byte run
// per pixel, a line end per row, the end of the bitmap.
TEST(BmpRunLengthBound, CoversAStreamOfSinglePixelRuns) {
    EXPECT_GE(bmp::MaxRunLengthBytes(40, 24), uint64_t(24 * (40 * 2 + 2) + 2));
    EXPECT_LT(bmp::MaxRunLengthBytes(40, 24), uint64_t(8) * 40 * 24);
}

// A real file of a 40 x 24 picture followed by 3 GB (a hole, so no disk is
// used): the reader opens it and reads about two kilobytes.
TEST(BmpJunkTailFile, ThreeGigabyteTailIsNeverRead) {
    test::BmpTempFolder folder;
    TIndexedImage small;
    small.Resize(40, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x)
            small.PixelRow(y)[x] = uint8_t(x ^ y);
    const std::string path = folder.Write("junk.bmp", EncodeBmp(small));
    ASSERT_EQ(::truncate(path.c_str(), off_t(3) << 30), 0);

    RegularFile file(path);
    JunkTailSource counted(file, 0);
    const TIndexedImage picture = ReadBmpSource(counted);

    EXPECT_EQ(Pixels(picture), Pixels(small));
    EXPECT_LE(counted.FurthestEnd, uint64_t(1078 + 40 * 24));
    EXPECT_LE(counted.BytesRead, uint64_t(1078 + 40 * 24 + 64));  // a header field may be read twice
    EXPECT_EQ(Pixels(ReadBmpFile(path)), Pixels(small));
}

// The PNG reader stops at the end chunk: a tail after it is never read.
TEST(PngJunkTail, IsNeverRead) {
    TIndexedImage small;
    small.Resize(40, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x)
            small.PixelRow(y)[x] = uint8_t((x + y) % 3);
    const std::vector<uint8_t> png = EncodePng(small);
    MemoryByteSource bare(png.data(), png.size(), "tail.png");
    JunkTailSource tailed(bare, uint64_t(1) << 40);

    const TIndexedImage picture = ReadPngSource(tailed);

    EXPECT_EQ(Pixels(picture), Pixels(small));
    EXPECT_LE(tailed.FurthestEnd, uint64_t(png.size()));
}

// 8-bit rows are read in blocks straight into the picture; a file that ends
// anywhere, also inside a row or its padding, leaves index 0 from there on,
// through the file and through memory alike.
TEST(BmpShortPixelData, EightBitRowsEndingAnywhereLeaveIndexZero) {
    constexpr int32_t Width = 5;
    constexpr int32_t Height = 1100;  // more rows than one block read takes
    constexpr size_t Stride = 8;
    Rows rows(Height, std::vector<uint32_t>(Width));
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            rows[size_t(y)][size_t(x)] = uint32_t(1 + (x + 3 * y) % 250);
    test::BmpTempFolder folder;
    for (const bool topDown : {false, true}) {
        const std::vector<uint8_t> full = PackRows(rows, 8, topDown);
        for (const size_t kept : {size_t(0), size_t(3), Stride * 511 + 6, Stride * 700 + 2, Stride * 1099 + 5,
                                  full.size()}) {
            const std::vector<uint8_t> pixels(full.begin(), full.begin() + long(kept));
            const std::vector<uint8_t> bytes = BmpBuilder()
                                                   .Size(Width, topDown ? -Height : Height)
                                                   .Colors(test::DistinctColors(256))
                                                   .Pixels(pixels)
                                                   .Build();
            Rows expected = rows;
            for (int32_t stored = 0; stored < Height; ++stored) {
                const int32_t y = topDown ? stored : Height - 1 - stored;
                for (int32_t x = 0; x < Width; ++x)
                    if (size_t(stored) * Stride + size_t(x) >= kept)
                        expected[size_t(y)][size_t(x)] = 0;
            }
            const std::string path = folder.Write("short.bmp", bytes);
            EXPECT_EQ(test::IndexRows(ReadBmpFile(path)), expected) << kept << " bytes, top-down " << topDown;
            EXPECT_EQ(test::IndexRows(ReadBmpBytes(bytes.data(), bytes.size(), "short.bmp")), expected);
        }
    }
}

// True-colour rows are read a block of rows at a time, bottom block first
// for a bottom-up file; what the file does not hold is black.
TEST(BmpShortPixelData, TrueColorRowsEndingInsideABlockLeaveBlack) {
    constexpr int32_t Width = 3000;  // about 29 rows to a block
    constexpr int32_t Height = 80;
    constexpr size_t Stride = 9000;
    Rows rows(Height, std::vector<uint32_t>(Width));
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            rows[size_t(y)][size_t(x)] = uint32_t((x % 7) * 0x200000 + (y % 5) * 0x2000 + 0x11);
    std::vector<uint8_t> pixels = PackRows(rows, 24);
    const size_t kept = Stride * 45 + 3 * 10;  // 45 bottom rows and 10 pixels of the next
    pixels.resize(kept);
    const std::vector<uint8_t> bytes = BmpBuilder().Size(Width, Height).BitCount(24).Pixels(pixels).Build();
    Rows expected = rows;
    for (int32_t stored = 45; stored < Height; ++stored)
        for (int32_t x = stored == 45 ? 10 : 0; x < Width; ++x)
            expected[size_t(Height - 1 - stored)][size_t(x)] = 0;

    test::BmpTempFolder folder;
    EXPECT_EQ(test::ColorRows(ReadBmpFile(folder.Write("short.bmp", bytes))), expected);
}

}  // namespace
}  // namespace quarvel
