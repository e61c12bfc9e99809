/*
 * Runs the convert command on files in a temporary folder and compares the output with what the
 * imaging code gives for the same picture in memory. The success cases cover header forms, colour
 * reduction and replacing an old file. The failure cases look at the folder as much as at the exit
 * code: an existing output must keep its bytes, and no partial or temporary file may stay behind.
 * Each test has its own folder, so a full listing of names is a valid check.
 */
#include "cli/CliTestSupport.h"

#include "imaging/BmpWriter.h"
#include "imaging/ConversionPalette.h"
#include "imaging/PictureFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

// A picture whose own reserved entries are red and whose pixels use them: the
// conversion keeps both the indices and those colours.
TIndexedImage PictureWithRedReservedEntries() {
    // x + y runs from 0 to 6, so the pixels take the indices 250 to 255 and then 250 again at (4,
    // 2). That puts all four red entries, 252 to 255, to use beside two ordinary ones.
    TIndexedImage picture = MakePicture(5, 3, [](int32_t x, int32_t y) { return uint8_t(250 + (x + y) % 6); });
    PaletteColors palette = picture.ReadPalette();
    for (int i = 252; i < 256; ++i)
        palette[size_t(i)] = Rgb{255, 0, 0};
    // The loop changed a local palette, so without this call the picture would keep its old
    // colours.
    picture.WritePalette(palette);
    return picture;
}

// The editor's export shows the cursor colours but writes the map's own.
std::vector<uint8_t> ExpectedExport(const TIndexedImage& picture) { return EncodeBmp(picture); }

// No case sets both flags: a BMP core header stores an unsigned height, while top-down order is
// marked by a negative one.
struct FormCase {
    const char* Name;
    bool CoreHeader;
    bool TopDown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

class CliConvertForms : public testing::TestWithParam<FormCase> {};

TEST_P(CliConvertForms, WritesWhatTheEditorExportsAfterAnImport) {
    TempDir dir;
    TIndexedImage picture = PictureWithRedReservedEntries();
    picture.CoreHeader = GetParam().CoreHeader;
    picture.TopDown = GetParam().TopDown;
    // A core header has no resolution fields, so the expected picture must hold 0 there. The other
    // forms use unequal values, which would expose swapped axes.
    picture.XPelsPerMeter = GetParam().CoreHeader ? 0 : 3000;
    picture.YPelsPerMeter = GetParam().CoreHeader ? 0 : 3100;
    WriteBmpFixture(picture, dir.Path("in.bmp"));

    const CliResult result = RunCli({"convert", dir.Path("in.bmp"), dir.Path("out.bmp")});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(ReadFileBytes(dir.Path("out.bmp")), ExpectedExport(picture));
}

INSTANTIATE_TEST_SUITE_P(Forms, CliConvertForms,
                         testing::Values(FormCase{"InfoHeader", false, false}, FormCase{"CoreHeader", true, false},
                                         FormCase{"TopDown", false, true}),
                         [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.Name); });

// Many colours are quantised by default; --colors fixed keeps the fixed
// conversion palette, pixel for pixel what the editor gave before.
TEST(CliConvert, QuantisesManyColoursUnlessTheFixedPaletteIsAsked) {
    TempDir dir;
    const std::vector<uint8_t> art = TrueColorBmp(64, 32, 300);
    WriteFileBytes(dir.Path("art.bmp"), art);
    ASSERT_EQ(RunCli({"convert", dir.Path("art.bmp"), dir.Path("quantized.png")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"convert", "--colors", "fixed", dir.Path("art.bmp"), dir.Path("fixed.png")}).ExitCode, 0);

    const TIndexedImage quantized = ReadPictureFile(dir.Path("quantized.png"));
    const TIndexedImage fixed = ReadPictureFile(dir.Path("fixed.png"));
    // The source is read again in this process with the fixed reduction, as an independent
    // reference for the command's pixels: all 64 * 32 = 2048 indices must match, not just the
    // palette.
    const TIndexedImage source = ReadPictureFile(dir.Path("art.bmp"), ColorReduction::Fixed);
    EXPECT_EQ(fixed.Palette(), ConversionPalette());
    EXPECT_EQ(std::vector<uint8_t>(fixed.Pixels(), fixed.Pixels() + 64 * 32),
              std::vector<uint8_t>(source.Pixels(), source.Pixels() + 64 * 32));
    EXPECT_NE(quantized.Palette(), ConversionPalette());
    // The limit of 252 leaves room for the four reserved entries at the end of the palette.
    EXPECT_LE(quantized.CountUsedIndices(), 252u);
}

TEST(CliConvert, ReplacesAnExistingOutputFile) {
    TempDir dir;
    const TIndexedImage picture = PictureWithRedReservedEntries();
    WriteBmpFixture(picture, dir.Path("in.bmp"));
    // The old file is longer than the new one, so overwriting it in place without truncation would
    // leave a tail of 0xAB bytes and fail the comparison.
    WriteFileBytes(dir.Path("out.bmp"), std::vector<uint8_t>(5000, 0xAB));

    const CliResult result = RunCli({"convert", dir.Path("in.bmp"), dir.Path("out.bmp")});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadFileBytes(dir.Path("out.bmp")), ExpectedExport(picture));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

struct ReadFailureCase {
    const char* Name;
    const char* InputName;
    bool CreateInput;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) { *os << c.Name; }

class CliConvertReadFailure : public testing::TestWithParam<ReadFailureCase> {};

TEST_P(CliConvertReadFailure, LeavesAnExistingOutputByteForByte) {
    const ReadFailureCase& c = GetParam();
    TempDir dir;
    // The bytes start with BX where a bitmap has BM. The .gif case gets the same content, so those
    // two cases differ in the file name alone.
    if (c.CreateInput)
        WriteFileBytes(dir.Path(c.InputName), {'B', 'X', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const std::vector<uint8_t> previous{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    WriteFileBytes(dir.Path("out.bmp"), previous);

    const CliResult result = RunCli({"convert", dir.Path(c.InputName), dir.Path("out.bmp")});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(c.InputName), std::string::npos) << result.Err;
    // Holds only if the output is left alone until the input has been read successfully.
    EXPECT_EQ(ReadFileBytes(dir.Path("out.bmp")), previous);
}

INSTANTIATE_TEST_SUITE_P(Causes, CliConvertReadFailure,
                         testing::Values(ReadFailureCase{"Missing", "missing.bmp", false},
                                         ReadFailureCase{"NotABitmap", "wrong.bmp", true},
                                         ReadFailureCase{"UnknownExtension", "wrong.gif", true}),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(CliConvert, OutputInAMissingFolderFailsWithoutWritingAnything) {
    TempDir dir;
    WriteBmpFixture(PictureWithRedReservedEntries(), dir.Path("in.bmp"));

    const CliResult result = RunCli({"convert", dir.Path("in.bmp"), dir.Path("nowhere/out.bmp")});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("out.bmp"), std::string::npos) << result.Err;
    // The listing also shows that the command did not create the missing folder itself.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.bmp"}));
}

TEST(CliConvert, OutputThatIsAFolderFailsAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteBmpFixture(PictureWithRedReservedEntries(), dir.Path("in.bmp"));
    std::filesystem::create_directory(dir.Path("out.bmp"));

    const CliResult result = RunCli({"convert", dir.Path("in.bmp"), dir.Path("out.bmp")});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_FALSE(result.Err.empty());
    // The folder is empty, so a plain remove of the target would succeed; this check catches an
    // output step that deletes it before failing.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("out.bmp")));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

}  // namespace
}  // namespace quarvel::test
