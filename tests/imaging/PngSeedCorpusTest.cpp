/*
 * Makes small PNG files from a fixed formula, one for each chosen mix of colour type, depth and
 * interlacing, and uses them both as fuzzer seeds and as a round-trip test. Picture fills in the
 * samples, Seeds encodes and names them, and the test optionally writes each to a folder, decodes
 * it, exports it and decodes it again. The name carries meaning: a seed with "short" in it is
 * expected to fail.
 */
#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quarvel {
namespace {

using test::PngPicture;

PngPicture Picture(uint32_t width, uint32_t height, uint8_t colorType, uint8_t bitDepth, bool interlaced = false) {
    PngPicture png;
    png.Width = width;
    png.Height = height;
    png.ColorType = colorType;
    png.BitDepth = bitDepth;
    png.Interlaced = interlaced;
    // Indexed pictures get a palette shorter than their depth allows where it can be.
    const uint32_t entries = bitDepth == 8 ? 100 : (1u << bitDepth) - (bitDepth > 1 ? 1 : 0);
    // The largest sample value. At two bits an indexed picture has 3 entries, so top is 2, samples
    // run from 0 to 2 and the palette gets top + 1 = 3 colours; no index can miss the palette.
    // Other types use the full range, up to 65535 at 16 bits.
    const uint32_t top = colorType == 3 ? entries - 1 : (1u << bitDepth) - 1;
    const size_t count = size_t(width) * height * size_t(test::PngChannels(colorType));
    for (size_t i = 0; i < count; ++i)
        png.Samples.push_back(uint16_t((i * 2654435761u >> 7) % (top + 1)));
    if (colorType == 3)
        png.Palette = test::DistinctColors(int(top + 1));
    return png;
}

// Small files of every form the reader knows, as starting points for the fuzzer.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
    std::vector<uint8_t> truncated = test::BuildPng(Picture(9, 9, 2, 8));
    // Takes the 12-byte end chunk, the 4-byte checksum before it and 14 bytes of the compressed
    // data, so the picture itself is incomplete.
    truncated.resize(truncated.size() - 30);
    // The 17 x 17 picture has 289 pixels, room for more than 256 colours, which the 5 x 4 one
    // cannot have.
    return {
        {"indexed1.png", test::BuildPng(Picture(13, 3, 3, 1))},
        {"indexed2-interlaced.png", test::BuildPng(Picture(11, 9, 3, 2, true))},
        {"indexed4.png", test::BuildPng(Picture(7, 4, 3, 4))},
        {"indexed8.png", test::BuildPng(Picture(5, 3, 3, 8))},
        {"grey2.png", test::BuildPng(Picture(6, 2, 0, 2))},
        {"grey16.png", test::BuildPng(Picture(3, 3, 0, 16))},
        {"greyalpha8.png", test::BuildPng(Picture(4, 3, 4, 8))},
        {"rgb8.png", test::BuildPng(Picture(5, 4, 2, 8))},
        {"rgb8-many-colors.png", test::BuildPng(Picture(17, 17, 2, 8))},
        {"rgba16-interlaced.png", test::BuildPng(Picture(9, 10, 6, 16, true))},
        {"rgb8-short.png", truncated},
    };
}

// With QUARVEL_PNG_SEED_DIR set this writes the PNG fuzzer's seed corpus
// there; either way every seed but the short one must decode and survive its
// own export.
TEST(PngSeedCorpus, WritesSeedsThatDecode) {
    const char* folder = std::getenv("QUARVEL_PNG_SEED_DIR");
    for (const auto& [name, bytes] : Seeds()) {
        // An empty variable counts as unset. The folder must exist already, since a file stream
        // does not create one.
        if (folder != nullptr && *folder != '\0')
            std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (name.find("short") != std::string::npos) {
            EXPECT_THROW(ReadPngBytes(bytes.data(), bytes.size(), name), FileError);
            continue;
        }
        // Caught within the loop, so a seed that fails is reported by name and the rest are still
        // tried.
        try {
            const TIndexedImage image = ReadPngBytes(bytes.data(), bytes.size(), name);
            EXPECT_FALSE(image.IsEmpty()) << name;
            const std::vector<uint8_t> exported = EncodePng(image);
            const TIndexedImage again = ReadPngBytes(exported.data(), exported.size(), name);
            // Exact equality holds even for 16-bit seeds, because the first read has already
            // reduced them to indices and a palette, and that is what gets exported.
            EXPECT_EQ(test::IndexRows(again), test::IndexRows(image)) << name;
            EXPECT_EQ(again.Palette(), image.Palette()) << name;
        } catch (const FileError& error) {
            ADD_FAILURE() << name << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace quarvel
