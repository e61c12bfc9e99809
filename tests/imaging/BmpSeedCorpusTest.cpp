/*
 * Builds a set of small bitmaps with various headers, bit depths and compressions, and checks that
 * each can be decoded and exported. Seeds makes the files from computed pixel patterns and a few
 * fixed codes. The test walks through them, first saving each one if an environment variable names
 * a folder, then checking that the picture is not empty and that exporting it a second time gives
 * the same bytes.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/BmpWriter.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace quarvel {
namespace {

using test::BmpBuilder;
using test::PackRows;
using Rows = std::vector<std::vector<uint32_t>>;

// Gives repeatable indices below modulo, which must not be zero and should not exceed the number
// of colours in the file. At x = 2, y = 1 with modulo 4 the index is (14 + 13 + 2) % 4 = 1. The x
// * y term makes rows differ by more than a fixed step.
Rows Pattern(int width, int height, uint32_t modulo) {
    Rows rows(height, std::vector<uint32_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] = uint32_t(x * 7 + y * 13 + x * y) % modulo;
    return rows;
}

// Unsigned multiplication wraps at 32 bits, and the shift keeps the upper 24, so each value fits a
// 24-bit pixel. At x = 1, y = 0 the product wraps to 3724842645, and dropping its low byte gives
// 0xDE0496.
Rows Colorful(int width, int height) {
    Rows rows(height, std::vector<uint32_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] = (uint32_t(x * 37 + y * 11) * 0x9E3779B1u) >> 8;
    return rows;
}

// Small files of every form the reader knows, as starting points for the fuzzer.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
    // Codes for a 6 x 3 picture, so the builder must be given that size. The bottom row is 5 5 5 7
    // 8 9; the end of line and the delta of 2 right and 1 up then put the two 4s in the top row.
    const std::vector<uint8_t> rle8 = {3, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 2, 1, 2, 4, 0, 1};
    // Codes for a 7 x 2 picture: the run of five alternates 1 and 2, and of the three literal
    // pixels only 3 and 4 still fit in the row.
    const std::vector<uint8_t> rle4 = {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 0, 1};
    std::vector<uint8_t> truncated =
        BmpBuilder().Size(8, 8).Colors(test::DistinctColors(256)).Pixels(PackRows(Pattern(8, 8, 256), 8)).Build();
    // Of 64 pixel bytes 44 remain, five full rows and half of the sixth. Unlike a cut header or
    // colour table, missing pixels must not stop the file from decoding.
    truncated.resize(truncated.size() - 20);
    // Some pixels are chosen to suit the masks: 0x20080200 sets just the top bit of each 10-bit
    // field, and 0x8410 does the same for fields of 5, 6 and 5 bits. One seed has a middle mask of
    // 0, which leaves that channel no bits to read. With 16 x 17 = 272 pixels, rgb24-many has more
    // pixels than an 8-bit palette has entries.
    return {
        {"info1.bmp", BmpBuilder()
                          .Size(13, 3)
                          .BitCount(1)
                          .Colors(test::DistinctColors(2))
                          .Pixels(PackRows(Pattern(13, 3, 2), 1))
                          .Build()},
        {"info4.bmp", BmpBuilder()
                          .Size(7, 4)
                          .BitCount(4)
                          .Colors(test::DistinctColors(16))
                          .Pixels(PackRows(Pattern(7, 4, 16), 4))
                          .Build()},
        {"info8.bmp", BmpBuilder()
                          .Size(5, 3)
                          .Resolution(2835, 2835)
                          .Colors(test::DistinctColors(256))
                          .Pixels(PackRows(Pattern(5, 3, 256), 8))
                          .Build()},
        {"info8-topdown.bmp", BmpBuilder()
                                  .Size(5, -3)
                                  .Colors(test::DistinctColors(20))
                                  .Pixels(PackRows(Pattern(5, 3, 20), 8, true))
                                  .Build()},
        {"info8-gap.bmp", BmpBuilder()
                              .Size(3, 2)
                              .Colors(test::DistinctColors(4))
                              .Gap(6)
                              .Pixels(PackRows(Pattern(3, 2, 4), 8))
                              .Build()},
        {"info8-short.bmp", truncated},
        {"core1.bmp", BmpBuilder()
                          .HeaderSize(12)
                          .Size(10, 2)
                          .BitCount(1)
                          .Colors(test::DistinctColors(2))
                          .Pixels(PackRows(Pattern(10, 2, 2), 1))
                          .Build()},
        {"core4.bmp", BmpBuilder()
                          .HeaderSize(12)
                          .Size(3, 3)
                          .BitCount(4)
                          .Colors(test::DistinctColors(16))
                          .Pixels(PackRows(Pattern(3, 3, 16), 4))
                          .Build()},
        {"core8.bmp", BmpBuilder()
                          .HeaderSize(12)
                          .Size(3, 2)
                          .Colors(test::DistinctColors(256))
                          .Pixels(PackRows(Pattern(3, 2, 256), 8))
                          .Build()},
        {"core24.bmp",
         BmpBuilder().HeaderSize(12).Size(3, 2).BitCount(24).Pixels(PackRows(Colorful(3, 2), 24)).Build()},
        {"v4-8.bmp", BmpBuilder()
                         .HeaderSize(108)
                         .Size(4, 2)
                         .Colors(test::DistinctColors(256))
                         .Pixels(PackRows(Pattern(4, 2, 256), 8))
                         .Build()},
        {"v5-24.bmp",
         BmpBuilder().HeaderSize(124).Size(3, 3).BitCount(24).Pixels(PackRows(Colorful(3, 3), 24)).Build()},
        {"h64-4.bmp", BmpBuilder()
                          .HeaderSize(64)
                          .Size(5, 2)
                          .BitCount(4)
                          .Colors(test::DistinctColors(16))
                          .Pixels(PackRows(Pattern(5, 2, 16), 4))
                          .Build()},
        {"rgb16.bmp", BmpBuilder()
                          .Size(3, 2)
                          .BitCount(16)
                          .Pixels(PackRows({{0x7C00, 0x03E0, 0x001F}, {0x4210, 0, 0x7FFF}}, 16))
                          .Build()},
        {"bitfields565.bmp", BmpBuilder()
                                 .Size(3, 2)
                                 .BitCount(16)
                                 .Compression(3)
                                 .Masks(0xF800, 0x07E0, 0x001F)
                                 .Pixels(PackRows({{0xF800, 0x07E0, 0x001F}, {0x8410, 0, 0xFFFF}}, 16))
                                 .Build()},
        {"bitfields101010-v5.bmp", BmpBuilder()
                                       .HeaderSize(124)
                                       .Size(2, 2)
                                       .BitCount(32)
                                       .Compression(3)
                                       .Masks(0x3FF00000, 0x000FFC00, 0x000003FF)
                                       .Pixels(PackRows({{0x3FF00000, 0x000FFC00}, {0x000003FF, 0x20080200}}, 32))
                                       .Build()},
        {"bitfields-zero-mask.bmp", BmpBuilder()
                                        .Size(2, 1)
                                        .BitCount(32)
                                        .Compression(3)
                                        .Masks(0xFF0000, 0, 0xFF)
                                        .Pixels(PackRows({{0x123456, 0xFFFFFF}}, 32))
                                        .Build()},
        {"rgb24.bmp", BmpBuilder().Size(5, 3).BitCount(24).Pixels(PackRows(Colorful(5, 3), 24)).Build()},
        {"rgb24-topdown.bmp",
         BmpBuilder().Size(3, -2).BitCount(24).Pixels(PackRows(Colorful(3, 2), 24, true)).Build()},
        {"rgb24-many.bmp", BmpBuilder().Size(16, 17).BitCount(24).Pixels(PackRows(Colorful(16, 17), 24)).Build()},
        {"rgb32.bmp", BmpBuilder().Size(3, 2).BitCount(32).Pixels(PackRows(Colorful(3, 2), 32)).Build()},
        {"rle8.bmp", BmpBuilder().Size(6, 3).Compression(1).Colors(test::DistinctColors(256)).Pixels(rle8).Build()},
        {"rle4.bmp",
         BmpBuilder().Size(7, 2).BitCount(4).Compression(2).Colors(test::DistinctColors(16)).Pixels(rle4).Build()},
    };
}

// With QUARVEL_SEED_DIR set this writes the fuzzer's seed corpus there;
// either way every seed must decode and survive its own export.
TEST(BmpSeedCorpus, WritesSeedsThatDecode) {
    const char* folder = std::getenv("QUARVEL_SEED_DIR");
    for (const auto& [name, bytes] : Seeds()) {
        // An empty value counts as unset, as the path would otherwise become /info1.bmp at the
        // root. The stream creates the file but not the folder, which must exist, and binary mode
        // keeps the bytes unaltered.
        if (folder != nullptr && *folder != '\0')
            std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Catching inside the loop lets the remaining seeds run after one is refused.
        try {
            const TIndexedImage image = ReadBmpBytes(bytes.data(), bytes.size(), name);
            // Zero-length input also decodes without an error, to an empty picture, so the absence
            // of an exception is not proof enough.
            EXPECT_FALSE(image.IsEmpty()) << name;
            const std::vector<uint8_t> exported = EncodeBmp(image);
            // Compares two exports rather than the export with the seed, because a seed with a
            // short colour table, for instance, comes back with a full one.
            EXPECT_EQ(EncodeBmp(ReadBmpBytes(exported.data(), exported.size(), name)), exported) << name;
        } catch (const BmpError& error) {
            ADD_FAILURE() << name << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace quarvel
