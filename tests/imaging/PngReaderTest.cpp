/*
 * Builds PNG files in memory from samples, decodes them and checks pixels, palette or error. A
 * PngPicture or a list of chunks becomes file bytes through BuildPng or AssemblePng, and Read
 * hands those to ReadPngBytes; files on disk and a ByteSource that counts bytes cover the other
 * two entry points. Indexed input is compared with the formula that made it, true-colour input
 * with what the BMP reader gives for the same colours. Malformed or unreadable input must end in a
 * FileError whose text is checked.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quarvel {
namespace {

using test::PngPicture;
using Rows = std::vector<std::vector<uint32_t>>;

TIndexedImage Read(const std::vector<uint8_t>& bytes, const std::string& name = "map.png") {
    return ReadPngBytes(bytes.data(), bytes.size(), name);
}

// Index pictures: pixel (x, y) = (x * 3 + y * 5) % entries, odd widths so that
// packed rows end part way through a byte.
struct IndexedCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    uint8_t BitDepth;
    // Must not exceed 2 to the power of BitDepth, or the samples would not fit their packed bits.
    int PaletteEntries;
    bool Interlaced;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure output; without it the
// struct would be shown as raw bytes.
void PrintTo(const IndexedCase& c, std::ostream* out) { *out << c.Name; }

class PngIndexed : public testing::TestWithParam<IndexedCase> {};

TEST_P(PngIndexed, KeepsIndicesAndPaletteWithTheRestBlack) {
    const IndexedCase& c = GetParam();
    PngPicture png;
    png.Width = 13;
    png.Height = 9;
    png.BitDepth = c.BitDepth;
    png.ColorType = 3;
    png.Interlaced = c.Interlaced;
    png.Palette = test::DistinctColors(c.PaletteEntries);
    // Row by row, one sample per pixel, the order in which the builder's samples are read back
    // below. With 11 entries the last pixel (12, 8) is (36 + 40) % 11 = 10. At one bit a row of 13
    // pixels takes one byte and 5 bits of the next.
    for (uint32_t y = 0; y < png.Height; ++y)
        for (uint32_t x = 0; x < png.Width; ++x)
            png.Samples.push_back(uint16_t((x * 3 + y * 5) % uint32_t(c.PaletteEntries)));

    const TIndexedImage image = Read(test::BuildPng(png));

    ASSERT_EQ(image.Width(), 13);
    ASSERT_EQ(image.Height(), 9);
    // The rows are recomputed from the formula rather than taken from png.Samples, and the first
    // wrong pixel stops the test, so one shifted row does not print a hundred failures.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 13; ++x)
            ASSERT_EQ(image.PixelRow(y)[x], (x * 3 + y * 5) % c.PaletteEntries) << x << "," << y;
    // The image's palette has 256 entries whatever the file declares; those past the file's own
    // count must be black and not left over or repeated.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.Palette()[size_t(i)], i < c.PaletteEntries ? png.Palette[size_t(i)] : Rgb{}) << i;
    EXPECT_FALSE(image.CoreHeader);
    EXPECT_FALSE(image.TopDown);
    EXPECT_EQ(image.XPelsPerMeter, 0);
}

// Three entries at two bits and eleven at four leave index values that the palette does not cover,
// while 256 at eight bits fills it, so that no black remainder is left to check.
INSTANTIATE_TEST_SUITE_P(Depths, PngIndexed,
                         testing::Values(IndexedCase{"OneBit", 1, 2, false}, IndexedCase{"TwoBits", 2, 3, false},
                                         IndexedCase{"FourBits", 4, 11, false},
                                         IndexedCase{"EightBits", 8, 200, false},
                                         IndexedCase{"TwoBitsInterlaced", 2, 4, true},
                                         IndexedCase{"EightBitsInterlaced", 8, 256, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Colors of a picture, top row first, 0xRRGGBB.
Rows FewColors() {
    Rows rows(7, std::vector<uint32_t>(11));
    // x / 2 runs from 0 to 5 over 11 columns, so each row holds all six colours in runs of two
    // pixels, and each row starts one colour later than the one above.
    const uint32_t colors[] = {0x102030, 0xFFFFFF, 0x000000, 0x808080, 0xC0FFEE, 0x0A0B0C};
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            rows[y][x] = colors[(x / 2 + y) % 6];
    return rows;
}

Rows ManyColors() {
    Rows rows(20, std::vector<uint32_t>(21));
    // The 420 values x * 37 + y * 11 are all different; the multiplication wraps modulo 2^32 and
    // scatters them, and the shift keeps the upper 24 bits as a colour. That gives more colours
    // than 256 palette entries can hold, which forces the conversion palette.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            rows[y][x] = (uint32_t(x * 37 + y * 11) * 0x9E3779B1u) >> 8;
    return rows;
}

// Takes the lowest byte as the grey level, so 0xC0FFEE becomes 0xEEEEEE. TrueColorPng stores just
// that byte for grey forms, so the colours given to the BMP side must go through here first or the
// two pictures would differ.
Rows GreyColors(const Rows& rows) {
    Rows grey = rows;
    for (auto& row : grey)
        for (uint32_t& c : row) {
            const uint32_t v = c & 0xFF;
            c = v << 16 | v << 8 | v;
        }
    return grey;
}

// The PNG form of a true-colour picture. 16-bit samples repeat the byte, so
// that v * 257 stands for v; alpha varies to show that it is ignored.
struct TrueColorCase {
    const char* Name;
    // The PNG colour type: 0 is grey, 2 RGB, 4 grey with alpha and 6 RGB with alpha. TrueColorPng
    // chooses the samples of a pixel by it.
    uint8_t ColorType;
    uint8_t BitDepth;
    bool Interlaced;
};

void PrintTo(const TrueColorCase& c, std::ostream* out) { *out << c.Name; }

// Needs at least one row, and rows of equal length, because the width is taken from the first. For
// the grey types the three channels of a colour must be equal, since only the lowest is written.
PngPicture TrueColorPng(const TrueColorCase& c, const Rows& rows) {
    PngPicture png;
    png.Width = uint32_t(rows[0].size());
    png.Height = uint32_t(rows.size());
    png.ColorType = c.ColorType;
    png.BitDepth = c.BitDepth;
    png.Interlaced = c.Interlaced;
    // 255 * 257 is 65535, so a repeated byte still fits 16 bits: 0x12 becomes 0x1212.
    const uint16_t scale = c.BitDepth == 16 ? 257 : 1;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const uint32_t color = rows[y][x];
            // At x + y = 7 this is 280 % 256 = 24, so neighbouring pixels range from fully
            // transparent to nearly opaque. A reader that blended or premultiplied would change
            // the colours.
            const uint16_t alpha = uint16_t(((x + y) * 40 % 256) * scale);
            if (c.ColorType == 0 || c.ColorType == 4) {
                png.Samples.push_back(uint16_t((color & 0xFF) * scale));
            } else {
                png.Samples.push_back(uint16_t((color >> 16 & 0xFF) * scale));
                png.Samples.push_back(uint16_t((color >> 8 & 0xFF) * scale));
                png.Samples.push_back(uint16_t((color & 0xFF) * scale));
            }
            // Alpha comes last in a PNG pixel, after the grey or the blue sample; pushed earlier
            // it would shift every channel that follows.
            if (c.ColorType == 4 || c.ColorType == 6)
                png.Samples.push_back(alpha);
        }
    return png;
}

class PngTrueColor : public testing::TestWithParam<TrueColorCase> {};

// Whatever form the PNG has, the result is the one the bitmap path gives for
// a 24-bit BMP of the same colours: exact with few colours, the conversion
// palette with many.
TEST_P(PngTrueColor, EqualsTheBitmapPathForTheSameColors) {
    const TrueColorCase& c = GetParam();
    const bool grey = c.ColorType == 0 || c.ColorType == 4;
    // The first picture fits a palette exactly and the second does not, so both branches of the
    // colour conversion are compared for each form.
    for (const Rows& picture : {FewColors(), ManyColors()}) {
        const Rows colors = grey ? GreyColors(picture) : picture;
        const std::vector<uint8_t> bmp = test::BmpBuilder()
                                             .Size(int32_t(colors[0].size()), int32_t(colors.size()))
                                             .BitCount(24)
                                             .Pixels(test::PackRows(colors, 24))
                                             .Build();
        const TIndexedImage expected = ReadBmpBytes(bmp.data(), bmp.size(), "same.bmp");

        const TIndexedImage image = Read(test::BuildPng(TrueColorPng(c, colors)));

        ASSERT_EQ(image.Width(), expected.Width());
        ASSERT_EQ(image.Height(), expected.Height());
        // Indices and palette are compared apart from the colours: the PNG path must also number
        // its palette entries in the same order as the BMP path, not merely show the same picture.
        EXPECT_EQ(test::IndexRows(image), test::IndexRows(expected));
        EXPECT_EQ(image.Palette(), expected.Palette());
        EXPECT_EQ(test::ColorRows(image), test::ColorRows(expected));
    }
}

// Grey below 8 bits is absent because TrueColorPng writes whole bytes as samples; the scaling of
// low depths has its own test below.
INSTANTIATE_TEST_SUITE_P(Forms, PngTrueColor,
                         testing::Values(TrueColorCase{"Rgb8", 2, 8, false}, TrueColorCase{"Rgba8", 6, 8, false},
                                         TrueColorCase{"Rgb16", 2, 16, false}, TrueColorCase{"Rgba16", 6, 16, false},
                                         TrueColorCase{"Grey8", 0, 8, false}, TrueColorCase{"GreyAlpha8", 4, 8, false},
                                         TrueColorCase{"Grey16", 0, 16, false},
                                         TrueColorCase{"GreyAlpha16", 4, 16, false},
                                         TrueColorCase{"Rgb8Interlaced", 2, 8, true},
                                         TrueColorCase{"Rgba16Interlaced", 6, 16, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PngReader, SixteenBitSamplesKeepTheirHighByte) {
    PngPicture png;
    png.Width = 2;
    png.ColorType = 2;
    png.BitDepth = 16;
    // Tells cutting from rounding: 0x12FF / 257 is about 18.9 and would round to 0x13, and 0xAB00
    // would round to 0xAA, but 0x12 and 0xAB are expected. The six samples make two RGB pixels in
    // one row.
    png.Samples = {0x12FF, 0x3480, 0x567F, 0xAB00, 0x0001, 0xFFFF};
    const TIndexedImage image = Read(test::BuildPng(png));
    EXPECT_EQ(test::ColorRows(image), (Rows{{0x123456, 0xAB00FF}}));
}

TEST(PngReader, LowBitGreyIsScaledToTheFullRange) {
    PngPicture png;
    png.Width = 4;
    png.ColorType = 0;
    png.BitDepth = 2;
    // A two-bit level v stands for v * 255 / 3, that is v * 0x55, so the largest level 3 reaches
    // full white and not 0xC0 as a plain shift would give.
    png.Samples = {0, 1, 2, 3};
    const TIndexedImage image = Read(test::BuildPng(png));
    EXPECT_EQ(test::ColorRows(image), (Rows{{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}}));
}

// Zero bytes are a valid picture of size 0 x 0, not a truncated file; it is also what EncodePng
// writes for an empty image. The vector's data pointer may be null here, so the size has to
// decide.
TEST(PngReader, EmptyFileIsAnEmptyPicture) {
    const TIndexedImage image = Read({});
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

// Compressed data that goes on after the last row is never inflated: the
// picture is what the header declares, as other PNG readers take it.
TEST(PngReader, CompressedDataBeyondThePictureIsNotInflated) {
    PngPicture png;
    png.Width = 64;
    png.Height = 64;
    png.ColorType = 0;
    png.Samples.assign(64 * 64, 9);
    std::vector<test::PngChunk> chunks = test::PngChunks(png);
    // Each row is one filter byte and 64 samples, 65 bytes in all, and 32 MiB of zeros follow the
    // 64 rows. The filter bytes stay 0, which means no filter, so the samples are stored as they
    // are.
    std::vector<uint8_t> raw(size_t(64) * 65 + (size_t(32) << 20), 0);
    for (size_t y = 0; y < 64; ++y)
        std::fill_n(raw.begin() + long(y * 65 + 1), 64, 9);
    // A grey picture has no palette chunk, so index 1 is the picture data. AssemblePng then puts
    // the longer stream into an otherwise ordinary file.
    chunks[1].Data = test::Deflate(raw);
    const TIndexedImage image = Read(test::AssemblePng(chunks));
    ASSERT_EQ(image.Width(), 64);
    EXPECT_EQ(test::ColorRows(image), Rows(64, std::vector<uint32_t>(64, 0x090909)));
}

PngPicture SmallRgb() {
    PngPicture png;
    png.Width = 64;
    png.Height = 64;
    png.ColorType = 2;
    // Successive samples move by 138 modulo 251, giving 0, 138, 25, 163 and so on. All stay below
    // 251 and fit a byte, and the variety keeps the compressed stream long enough to be cut and
    // damaged.
    for (uint32_t i = 0; i < 64 * 64 * 3; ++i)
        png.Samples.push_back(uint16_t(i * 7919 % 251));
    return png;
}

// An indexed picture of `width` pixels per row over a palette of two entries.
PngPicture TwoColors(uint32_t width, std::vector<uint16_t> samples) {
    PngPicture png;
    png.Width = width;
    png.Height = uint32_t(samples.size()) / width;
    png.Palette = test::DistinctColors(2);
    png.Samples = std::move(samples);
    return png;
}

// The file of `png` without its last `count` bytes.
std::vector<uint8_t> CutShort(const PngPicture& png, size_t count) {
    std::vector<uint8_t> bytes = test::BuildPng(png);
    bytes.resize(bytes.size() - count);
    return bytes;
}

// Each kind of hostile file once: each ends with an error that names the file,
// before anything large is allocated or inflated.
struct HostileCase {
    const char* Name;
    // Called inside the test and not while the cases are registered, so the large inputs exist
    // only while their own case runs.
    std::function<std::vector<uint8_t>()> Make;
    FileErrorCause Cause;
    // A part of the message that must occur; it tells apart refusals that share one cause.
    const char* Says;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.Name; }

class PngHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(PngHostile, EndsWithAnErrorNamingTheFile) {
    const HostileCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.Make();
    try {
        // The folder is part of the name, so the message has to quote the full name as given and
        // not just its last part.
        Read(bytes, "levels/hostile.png");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), c.Cause) << error.what();
        const std::string message = error.what();
        EXPECT_NE(message.find("\"levels/hostile.png\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngHostile,
    testing::Values(
        HostileCase{"Truncated",
                    [] {
                        std::vector<uint8_t> bytes = test::BuildPng(SmallRgb());
                        bytes.resize(bytes.size() / 2);
                        return bytes;
                    },
                    FileErrorCause::ReadError, "ends before the picture is complete"},
        HostileCase{"WithoutEndChunk", [] { return CutShort(SmallRgb(), 12); }, FileErrorCause::ReadError,
                    "ends before the picture is complete"},
        // Length and type of the end chunk are there, its checksum is not.
        HostileCase{"CutInsideTheEndChunk", [] { return CutShort(SmallRgb(), 4); }, FileErrorCause::ReadError,
                    "ends before the picture is complete"},
        HostileCase{"IndexedCutInsideTheEndChunk", [] { return CutShort(TwoColors(2, {0, 1}), 1); },
                    FileErrorCause::ReadError, "ends before the picture is complete"},
        HostileCase{"EndChunkWithAWrongChecksum",
                    [] {
                        std::vector<uint8_t> bytes = test::BuildPng(SmallRgb());
                        // The last byte of the file belongs to the end chunk's checksum. Nothing
                        // is missing, so this must be reported as invalid content and not as a
                        // file that ends early.
                        bytes.back() ^= 0x01;
                        return bytes;
                    },
                    FileErrorCause::NotValidBitmap, "checksum does not match"},
        HostileCase{"BadChecksum",
                    [] {
                        std::vector<uint8_t> bytes = test::BuildPng(SmallRgb());
                        bytes[bytes.size() - 13] ^= 0x40;  // the IDAT chunk's CRC, just before IEND
                        return bytes;
                    },
                    FileErrorCause::NotValidBitmap, "checksum does not match"},
        HostileCase{"DamagedCompressedData",
                    [] {
                        // The chunk's checksum is right: the damage is in the stream itself.
                        std::vector<test::PngChunk> chunks = test::PngChunks(SmallRgb());
                        // A zlib stream ends with a 4-byte checksum of its own; 24 bytes from the
                        // end lies before it, within the deflated data.
                        chunks[1].Data[chunks[1].Data.size() - 24] ^= 0xFF;
                        return test::AssemblePng(chunks);
                    },
                    FileErrorCause::NotValidBitmap, "compressed picture data is damaged"},
        HostileCase{"HugeHeader",
                    [] {
                        // The four bytes of data are far too few for such a picture, yet the error
                        // must be about its size, so the header has to be judged before the data.
                        return test::AssemblePng({{"IHDR", test::IhdrData(100000, 100000, 8, 2)},
                                                  {"IDAT", test::Deflate({0, 0, 0, 0})},
                                                  {"IEND", {}}});
                    },
                    FileErrorCause::NotValidBitmap, "100000 x 100000 pixels is larger than a map can be"},
        // A few hundred kilobytes that would inflate to gigabytes: refused from
        // the header, nothing is inflated.
        HostileCase{"ZlibBomb",
                    [] {
                        // 65536 * 65536 is 2^32, which is 0 in 32-bit arithmetic, so a size check
                        // has to use wider numbers or look at each side alone.
                        return test::AssemblePng({{"IHDR", test::IhdrData(65536, 65536, 8, 0)},
                                                  {"IDAT", test::Deflate(std::vector<uint8_t>(size_t(16) << 20))},
                                                  {"IEND", {}}});
                    },
                    FileErrorCause::NotValidBitmap, "65536 x 65536 pixels is larger than a map can be"},
        HostileCase{"PaletteIndexBeyondPlte",
                    [] { return test::BuildPng(TwoColors(4, {0, 1, 1, 0, 1, 5, 0, 1})); },
                    FileErrorCause::NotValidBitmap, "uses palette entry 5 but the palette has 2 entries"},
        HostileCase{"ChunkFarLargerThanThePictureNeeds",
                    [] {
                        std::vector<test::PngChunk> chunks = test::PngChunks(SmallRgb());
                        // The lower-case first letter marks a chunk that PNG readers may skip, so
                        // its type is no reason to refuse it. Its 20 MiB are: the limit is 16 MiB
                        // plus twice the raw data, 16,801,920 bytes here. It stands before the
                        // picture data, so it is met first.
                        chunks.insert(chunks.begin() + 1, test::PngChunk{"quAr", std::vector<uint8_t>(20 << 20)});
                        return test::AssemblePng(chunks);
                    },
                    FileErrorCause::NotValidBitmap, "than its picture can need"},
        HostileCase{"NotAPng",
                    [] {
                        return test::BmpBuilder().Size(2, 2).Colors(test::DistinctColors(4)).Pixels(
                            test::PackRows({{0, 1}, {2, 3}}, 8)).Build();
                    },
                    FileErrorCause::NotValidBitmap, "does not start with the PNG signature"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PngReader, ReadsAFileByItsPath) {
    test::BmpTempFolder folder;
    PngPicture png = SmallRgb();
    const std::vector<uint8_t> bytes = test::BuildPng(png);
    const std::string path = folder.Write("map.png", bytes);
    const TIndexedImage fromFile = ReadPngFile(path);
    const TIndexedImage fromBytes = Read(bytes);
    EXPECT_EQ(test::IndexRows(fromFile), test::IndexRows(fromBytes));
    EXPECT_EQ(fromFile.Palette(), fromBytes.Palette());
}

// Stands for a file of `inner` followed by a junk tail as long as asked and
// counts what the reader takes from it.
class CountingSource : public ByteSource {
public:
    CountingSource(const std::vector<uint8_t>& inner, uint64_t tail) : inner_(inner), size_(inner.size() + tail) {}
    uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    // Fills the spans in order, moving the offset along, and stops at the claimed end: the last
    // span may be filled in part, and an offset at or past the end gives 0. The loop condition
    // keeps size_ - offset from wrapping.
    size_t ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) override {
        size_t done = 0;
        for (size_t i = 0; i < count && offset < size_; ++i) {
            const size_t part = size_t(std::min<uint64_t>(spans[i].Size, size_ - offset));
            for (size_t k = 0; k < part; ++k)
                spans[i].Data[k] = offset + k < inner_.size() ? inner_[size_t(offset + k)] : 0xAB;
            offset += part;
            done += part;
            BytesRead += part;
        }
        return done;
    }
    using ByteSource::ReadAt;

    // Summed over all calls, so a byte that is read twice counts twice.
    uint64_t BytesRead = 0;

private:
    std::vector<uint8_t> inner_;
    uint64_t size_;
    std::string name_ = "tail.png";
};

TEST(PngReader, AJunkTailAfterTheEndIsNeverRead) {
    const std::vector<uint8_t> bytes = test::BuildPng(SmallRgb());
    CountingSource source(bytes, uint64_t(3) << 30);
    const TIndexedImage image = ReadPngSource(source);
    EXPECT_EQ(test::IndexRows(image), test::IndexRows(Read(bytes)));
    // Allows no read-ahead past the end chunk, and no second read of earlier bytes that would push
    // the sum over the file's size.
    EXPECT_LE(source.BytesRead, bytes.size());
}

// A chunk that declares a gigabyte is read no further than a picture of the
// declared size could need (its raw data twice and 16 MiB for other chunks).
TEST(PngReader, AGiantChunkIsReadNoFurtherThanThePictureCanNeed) {
    std::vector<test::PngChunk> chunks = test::PngChunks(SmallRgb());
    std::vector<uint8_t> bytes = test::AssemblePng({chunks[0]});
    // A big-endian length of 0x40000000, 1 GiB, and then the type. The source's tail supplies just
    // as many bytes, so the reader cannot stop because the data runs out.
    const uint8_t giant[] = {0x40, 0, 0, 0, 'q', 'u', 'A', 'r'};
    bytes.insert(bytes.end(), std::begin(giant), std::end(giant));
    CountingSource source(bytes, uint64_t(1) << 30);
    try {
        ReadPngSource(source);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("far more data than its picture can need"), std::string::npos)
            << error.what();
    }
    // A raw row is 64 * 3 + 1 = 193 bytes with its filter byte, so twice the picture is 24,704
    // bytes on top of the 16 MiB; the last 4096 are slack for what is read around the chunk.
    EXPECT_LE(source.BytesRead, (uint64_t(16) << 20) + 2 * 64 * (64 * 3 + 1) + 4096);
}

TEST(PngReader, AFifoNamedLikeAPngIsRefusedAtOnce) {
    test::BmpTempFolder folder;
    const std::string path = folder.File("map.png");
    // Nothing opens the other end, so an ordinary blocking open for reading would wait here for a
    // writer and never reach the check of the file's kind.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    try {
        ReadPngFile(path);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::CannotOpen);
        EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
    }
}

TEST(PngReader, MissingFileCannotBeOpened) {
    test::BmpTempFolder folder;
    try {
        ReadPngFile(folder.File("missing.png"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::CannotOpen);
        EXPECT_NE(std::string(error.what()).find("missing.png"), std::string::npos);
    }
}

}  // namespace
}  // namespace quarvel
