/*
 * Checks that the file name's extension, not the content, decides which format is read or written.
 * Reading is strict: an unknown or missing extension, or content of the other format, is an error.
 * Writing is lenient and falls back to BMP for names that do not end in .png. Both directions use
 * the same small picture and the BMP and PNG encoders.
 */
#include "imaging/BmpTestFiles.h"
#include "imaging/BmpWriter.h"
#include "imaging/PictureFile.h"
#include "imaging/PngWriter.h"
#include "support/BmpBuilder.h"
#include "support/DrawPicture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarvel {
namespace {

TIndexedImage Small() {
    // Gives the rows 1 2 3 and 4 5 6, so a misplaced pixel is visible.
    TIndexedImage image = test::DrawPicture(3, 2, [](int32_t x, int32_t y) { return x + 3 * y + 1; });
    PaletteColors palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(255 - i), 7};
    image.WritePalette(palette);
    return image;
}

// What the bytes really are, kept apart from the name so that a case can make the two disagree.
enum class Content { Bmp, Png };

struct ReadCase {
    const char* Name;
    const char* FileName;
    Content Holds;
    std::optional<FileErrorCause> Fails;  // nothing: the picture is read
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.Name; }

class PictureFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(PictureFileRead, TheExtensionChoosesTheFormat) {
    const ReadCase& c = GetParam();
    test::BmpTempFolder folder;
    const std::string path =
        folder.Write(c.FileName, c.Holds == Content::Bmp ? EncodeBmp(Small()) : EncodePng(Small()));
    if (!c.Fails) {
        const TIndexedImage image = ReadPictureFile(path);
        // Indexes and palette are compared separately, since matching colours alone would hide a
        // renumbered palette.
        EXPECT_EQ(test::IndexRows(image), test::IndexRows(Small()));
        EXPECT_EQ(image.Palette(), Small().Palette());
        return;
    }
    try {
        ReadPictureFile(path);
        FAIL() << "no error";
    } catch (const FileError& error) {
        // Reading the optional is fine here, because cases without an expected error have returned
        // above.
        EXPECT_EQ(error.Cause(), *c.Fails) << error.what();
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

// Letter case does not matter, and only the last part of the path counts: "art.png/map.bmp" is a
// BMP. When name and content disagree, the reader must fail rather than try the other format.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureFileRead,
    testing::Values(ReadCase{"Png", "map.png", Content::Png, std::nullopt},
                    ReadCase{"PngInCapitals", "MAP.PNG", Content::Png, std::nullopt},
                    ReadCase{"Bmp", "map.bmp", Content::Bmp, std::nullopt},
                    ReadCase{"DotInAFolderName", "art.png/map.bmp", Content::Bmp, std::nullopt},
                    ReadCase{"PngNamedBmp", "map.bmp", Content::Png, FileErrorCause::NotValidBitmap},
                    ReadCase{"BmpNamedPng", "map.png", Content::Bmp, FileErrorCause::NotValidBitmap},
                    ReadCase{"UnknownExtension", "map.gif", Content::Png, FileErrorCause::UnknownExtension},
                    ReadCase{"NoExtension", "map", Content::Png, FileErrorCause::UnknownExtension}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PictureFile, WritesPngForPngNamesAndBmpForAnyOther) {
    test::BmpTempFolder folder;
    // The name "out" gets a BMP here, although reading a name without an extension is refused.
    // Comparing whole files relies on the encoders giving the same bytes for the same picture each
    // time.
    const struct {
        const char* Name;
        std::vector<uint8_t> Expected;
    } cases[] = {{"out.png", EncodePng(Small())},
                 {"OUT.Png", EncodePng(Small())},
                 {"out.bmp", EncodeBmp(Small())},
                 {"out", EncodeBmp(Small())}};
    for (const auto& c : cases) {
        WritePictureFile(Small(), folder.File(c.Name));
        EXPECT_EQ(test::ReadFileBytes(folder.File(c.Name)), c.Expected) << c.Name;
    }
}

}  // namespace
}  // namespace quarvel
