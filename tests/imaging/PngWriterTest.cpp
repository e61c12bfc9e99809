/*
 * Encodes indexed images as PNG and checks the result in two ways: by decoding it again with the
 * PNG reader, and by splitting the bytes into chunks with a small parser that does not depend on
 * that reader. Pattern supplies images whose palette entries all differ, so a wrong index or entry
 * shows. The file tests cover replacing a file, leaving nothing else behind and naming a path that
 * cannot be created.
 */
#include "imaging/BmpTestFiles.h"
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel {
namespace {

TIndexedImage Pattern(int32_t width, int32_t height) {
    TIndexedImage image;
    image.Resize(width, height);
    PaletteColors palette{};
    const std::vector<Rgb> colors = test::DistinctColors(256);
    std::copy(colors.begin(), colors.end(), palette.begin());
    image.WritePalette(palette);
    // The cast wraps at 256: in a 13 x 7 image the last pixel is 12 * 7 + 6 * 31 = 270, stored as
    // 14.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.PixelRow(y)[x] = uint8_t(x * 7 + y * 31);
    return image;
}

uint32_t BigEndian32(const uint8_t* p) {
    // Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Chunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) {
    std::vector<Chunk> chunks;
    // Starts after the 8-byte signature. A chunk is its data plus 12 bytes, so a header chunk of
    // 13 data bytes at 8 puts the next at 33. Lengths are taken as written, so the input must be
    // well formed; checksums are skipped.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian32(&file[at]);
        chunks.push_back({std::string(file.begin() + long(at + 4), file.begin() + long(at + 8)),
                          std::vector<uint8_t>(file.begin() + long(at + 8), file.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

TEST(PngWriter, RoundTripKeepsIndicesAndTheWholePalette) {
    const TIndexedImage image = Pattern(13, 7);
    const std::vector<uint8_t> bytes = EncodePng(image);
    const TIndexedImage again = ReadPngBytes(bytes.data(), bytes.size(), "again.png");
    EXPECT_EQ(test::IndexRows(again), test::IndexRows(image));
    // The 91 pixels cannot use all 256 entries, so this fails if the writer drops unused ones.
    EXPECT_EQ(again.Palette(), image.Palette());
}

TEST(PngWriter, WritesAnEightBitIndexedPngWithAFullPaletteAndNoTransparency) {
    const TIndexedImage image = Pattern(5, 3);
    const std::vector<uint8_t> bytes = EncodePng(image);
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), signature);
    const std::vector<Chunk> chunks = Chunks(bytes);
    std::vector<std::string> types;
    // Runs of one type count once, since an encoder may split the picture data over several IDAT
    // chunks. A transparency chunk would still show up in the list.
    for (const Chunk& chunk : chunks)
        if (types.empty() || types.back() != chunk.Type)
            types.push_back(chunk.Type);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    const std::vector<uint8_t>& ihdr = chunks[0].Data;
    EXPECT_EQ(BigEndian32(&ihdr[0]), 5u);
    EXPECT_EQ(BigEndian32(&ihdr[4]), 3u);
    EXPECT_EQ(ihdr[8], 8);   // bit depth
    EXPECT_EQ(ihdr[9], 3);   // indexed colour
    EXPECT_EQ(ihdr[12], 0);  // not interlaced
    EXPECT_EQ(chunks[1].Data.size(), 768u);
    // Entries are three bytes in the order red, green, blue, so the green of entry 200 is at 601;
    // 256 entries make the 768 bytes.
    EXPECT_EQ(chunks[1].Data[3 * 200 + 1], image.Palette()[200].Green);
}

TEST(PngWriter, EmptyPictureWritesAnEmptyFileThatReadsBackEmpty) {
    test::BmpTempFolder folder;
    // Old content is there first, so the test shows that writing an empty picture empties the file
    // instead of leaving it alone.
    const std::string path = folder.Write("map.png", {1, 2, 3});
    EXPECT_TRUE(EncodePng(TIndexedImage()).empty());
    WritePngFile(TIndexedImage(), path);
    EXPECT_TRUE(test::ReadFileBytes(path).empty());
    EXPECT_TRUE(ReadPngFile(path).IsEmpty());
}

TEST(PngWriter, WritesTheFileWholeAndNamesItWhenItCannot) {
    test::BmpTempFolder folder;
    WritePngFile(Pattern(9, 9), folder.File("map.png"));
    EXPECT_EQ(test::ReadFileBytes(folder.File("map.png")), EncodePng(Pattern(9, 9)));
    // The folder holds the one file and nothing else, so no temporary file may remain after a
    // write.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.png"});
    try {
        WritePngFile(Pattern(9, 9), folder.File("missing/map.png"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::CannotCreate);
        EXPECT_NE(std::string(error.what()).find("missing/map.png"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace quarvel
