/*
 * Checks how reading a bitmap fails: which cause is thrown, what the message says, and which
 * inputs give an empty picture instead. One parameterised test feeds damaged bytes to ReadBmpBytes
 * from a table of cases. The later tests write files into a temporary folder and call ReadBmpFile,
 * which adds the checks on the name and on opening. The last one shows that a read that throws
 * leaves the picture it was to replace unchanged.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <climits>

namespace quarvel {
namespace {

using test::BmpBuilder;

// The length must not exceed the current size, because resize would then append zeros instead of
// cutting. The caller's bytes are a copy and stay whole.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// Writes the value lowest byte first, as BMP files store numbers: 0xFFFFFFF0 becomes F0 FF FF FF.
// The index is unchecked, so offset + 4 must not exceed the size.
std::vector<uint8_t> WithU32At(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> EightBit(int32_t width, int32_t height) {
    return BmpBuilder().Size(width, height).Colors(test::DistinctColors(4)).Build();
}

struct FailureCase {
    const char* name;
    // Some inputs strain 32-bit arithmetic: INT_MIN has no positive int counterpart, and
    // 0xFFFFFFFF colours of 4 bytes wrap to 0xFFFFFFFC. Both must still end in an ordinary
    // BmpError.
    std::vector<uint8_t> bytes;
    BmpErrorCause cause;
    const char* wording;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of dumping the
// struct's contents.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BmpBrokenFiles : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BmpBrokenFiles, FailWithTheirCauseAndTheFileName) {
    const FailureCase& c = GetParam();
    try {
        ReadBmpBytes(c.bytes.data(), c.bytes.size(), "broken.bmp");
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below sees only errors from the reader.
        FAIL() << "read without an error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), c.cause) << error.what();
        EXPECT_NE(std::string(error.what()).find("\"broken.bmp\""), std::string::npos) << error.what();
        // Many cases share a cause, so only the wording shows that the file was refused for the
        // intended reason.
        EXPECT_NE(std::string(error.what()).find(c.wording), std::string::npos) << error.what();
    }
}

// NotValid is for values that are present but unacceptable, ReadError for data that ends too
// early. A header length of 20 is therefore NotValid, while 0xFFFFFFF0 is a ReadError because the
// file ends long before such a header does.
constexpr BmpErrorCause NotValid = BmpErrorCause::NotValidBitmap;
constexpr BmpErrorCause ReadError = BmpErrorCause::ReadError;
const char* const NotValidText = "is not a valid bitmap";

// Cut lengths add up the parts before the cut, starting with the 14-byte file header. So 14 + 40 +
// 8 keeps two of three 4-byte masks, 14 + 40 + 100 keeps 25 of 256 colours, and 40 in the core
// case leaves 14 bytes after 14 + 12, where 16 colours of 3 bytes need 48. Among the size cases,
// 1048577 is 2^20 + 1, and 16385 x 16384 is 16384 pixels more than 2^28 although each side is far
// below 2^20.
INSTANTIATE_TEST_SUITE_P(
    Causes, BmpBrokenFiles,
    ::testing::Values(
        FailureCase{"NotStartingWithBM", BmpBuilder().Type(0x4142).Build(), NotValid, "letters BM"},
        FailureCase{"OneByte", {'B'}, ReadError, "file header"},
        FailureCase{"EndsInsideFileHeader", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, ReadError, "file header"},
        FailureCase{"EndsBeforeHeaderLength", Truncated(EightBit(1, 1), 16), ReadError, "bitmap header"},
        FailureCase{"EndsInsideInfoHeader", Truncated(EightBit(1, 1), 40), ReadError, "bitmap header"},
        FailureCase{"EndsInsideCoreHeader", Truncated(BmpBuilder().HeaderSize(12).Build(), 20), ReadError,
                    "bitmap header"},
        FailureCase{"EndsInsideV5Header", Truncated(BmpBuilder().HeaderSize(124).Build(), 100), ReadError,
                    "bitmap header"},
        FailureCase{"HeaderLengthTooShort", BmpBuilder().HeaderSize(20).Build(), NotValid, "20 bytes"},
        FailureCase{"HeaderLengthZero", BmpBuilder().HeaderSize(0).Build(), NotValid, NotValidText},
        FailureCase{"HeaderLengthHuge", WithU32At(BmpBuilder().Build(), 14, 0xFFFFFFF0), ReadError, "bitmap header"},
        FailureCase{"TwoPlanes", BmpBuilder().Planes(2).Build(), NotValid, "planes must be 1"},
        FailureCase{"CorePlanesZero", BmpBuilder().HeaderSize(12).Planes(0).Build(), NotValid, "planes"},
        FailureCase{"BitCount3", BmpBuilder().BitCount(3).Build(), NotValid, "3 bits per pixel"},
        FailureCase{"BitCount0", BmpBuilder().BitCount(0).Build(), NotValid, NotValidText},
        FailureCase{"BitCount64", BmpBuilder().BitCount(64).Build(), NotValid, NotValidText},
        FailureCase{"EmbeddedJpeg", BmpBuilder().BitCount(24).Compression(4).Build(), NotValid, "compression 4"},
        FailureCase{"EmbeddedPng", BmpBuilder().BitCount(24).Compression(5).Build(), NotValid, "compression 5"},
        FailureCase{"Rle8WithFourBits", BmpBuilder().BitCount(4).Compression(1).Build(), NotValid, NotValidText},
        FailureCase{"Rle4WithEightBits", BmpBuilder().BitCount(8).Compression(2).Build(), NotValid, NotValidText},
        FailureCase{"BitfieldsWith24Bits", BmpBuilder().BitCount(24).Compression(3).Masks(1, 2, 4).Build(), NotValid,
                    NotValidText},
        FailureCase{"BitfieldsWithEightBits", BmpBuilder().BitCount(8).Compression(3).Build(), NotValid, NotValidText},
        FailureCase{"BitfieldsInA44ByteHeader", BmpBuilder().HeaderSize(44).BitCount(16).Compression(3).Build(),
                    NotValid, "44 bytes"},
        FailureCase{"EndsInsideTheMasks",
                    Truncated(BmpBuilder().BitCount(16).Compression(3).Masks(1, 2, 4).Build(), 14 + 40 + 8), ReadError,
                    "bit masks"},
        FailureCase{"EndsInsideTheColorTable",
                    Truncated(BmpBuilder().Colors(test::DistinctColors(256)).Build(), 14 + 40 + 100), ReadError,
                    "colour table"},
        FailureCase{"EndsInsideACoreColorTable",
                    Truncated(BmpBuilder().HeaderSize(12).BitCount(4).Colors(test::DistinctColors(16)).Build(), 40),
                    ReadError, "colour table"},
        FailureCase{"ColorCountBeyondTheFile", BmpBuilder().ClrUsed(0xFFFFFFFF).Build(), ReadError, "colour table"},
        FailureCase{"LargeTableBeyondTheFile", BmpBuilder().ClrUsed(300).Colors(test::DistinctColors(299)).Build(),
                    ReadError, "colour table"},
        FailureCase{"DefaultTableMissing", Truncated(BmpBuilder().BitCount(1).Build(), 14 + 40 + 4), ReadError,
                    "colour table"},
        FailureCase{"WidthZero", EightBit(0, 1), NotValid, "width"},
        FailureCase{"WidthNegative", EightBit(-4, 1), NotValid, "width"},
        FailureCase{"HeightZero", EightBit(1, 0), NotValid, "height"},
        FailureCase{"CoreWidthZero", BmpBuilder().HeaderSize(12).Size(0, 1).Build(), NotValid, "width"},
        FailureCase{"WidthOverLimit", EightBit(1048577, 1), NotValid, "1048577 x 1 pixels"},
        FailureCase{"HeightOverLimit", EightBit(1, 1048577), NotValid, "larger"},
        FailureCase{"TopDownHeightOverLimit", EightBit(1, -1048577), NotValid, "larger"},
        FailureCase{"MostNegativeHeight", EightBit(1, INT_MIN), NotValid, "larger"},
        FailureCase{"LargestWidthAndHeight", EightBit(INT_MAX, INT_MAX), NotValid, "larger"},
        FailureCase{"TooManyPixels", EightBit(16385, 16384), NotValid, "larger"},
        FailureCase{"CoreTooLarge", BmpBuilder().HeaderSize(12).Size(0xFFFF, 0xFFFF).Build(), NotValid, "larger"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// No bytes at all means an empty picture, not a truncated file, so a null pointer with size 0 must
// not throw. A single byte already fails with ReadError.
TEST(BmpReaderBytes, EmptyBufferGivesAnEmptyPicture) {
    const TIndexedImage image = ReadBmpBytes(nullptr, 0, "empty.bmp");
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

class BmpReaderFiles : public ::testing::Test {
protected:
    // Two 8-bit pixels with indices 3 and 1, then two zero bytes because rows are padded to a
    // multiple of 4.
    std::vector<uint8_t> SmallBitmap() const {
        return BmpBuilder().Size(2, 1).Colors(test::DistinctColors(4)).Pixels({3, 1, 0, 0}).Build();
    }

    // Write creates a file and returns its path, while File only forms a path, which lets tests
    // name files that do not exist.
    test::BmpTempFolder folder_;
};

TEST_F(BmpReaderFiles, BmpExtensionIsReadInAnyLetterCase) {
    for (const char* name : {"map.bmp", "MAP.BMP", "Map.Bmp", "several.dots.bmp", ".bmp"}) {
        const TIndexedImage image = ReadBmpFile(folder_.Write(name, SmallBitmap()));
        EXPECT_EQ(image.Width(), 2) << name;
        EXPECT_EQ(image.PixelRow(0)[0], 3) << name;
    }
}

TEST_F(BmpReaderFiles, OtherExtensionsAreRefusedBeforeTheFileIsOpened) {
    // Only what follows the last dot of the last path component counts: map.bmp.png is a png, and
    // the dot in maps.bmp/map belongs to the folder. The contents are a good bitmap, so the name
    // is the only reason for refusal.
    for (const char* name : {"map.png", "map", "map.", "map.bmp.png", "maps.bmp/map", "maps.v2/map", "map.bmpx"}) {
        const std::string path = folder_.Write(name, SmallBitmap());
        try {
            ReadBmpFile(path);
            ADD_FAILURE() << name << " was read";
        } catch (const BmpError& error) {
            EXPECT_EQ(error.Cause(), BmpErrorCause::UnknownExtension) << name;
            EXPECT_NE(std::string(error.what()).find("unknown file name extension"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos) << error.what();
        }
    }
    try {
        ReadBmpFile(folder_.File("nowhere.png"));  // refused for its name even though it does not exist
        ADD_FAILURE() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::UnknownExtension);
    }
}

TEST_F(BmpReaderFiles, IconsAndMetafilesGiveAnEmptyPictureOnceOpened) {
    for (const char* name : {"map.ico", "MAP.EMF", "map.wmf"}) {
        const TIndexedImage image = ReadBmpFile(folder_.Write(name, {1, 2, 3}));
        EXPECT_EQ(image.Width(), 0) << name;
        EXPECT_EQ(image.Height(), 0) << name;
        // An empty result must still mean that the file was there, so a prefixed name that was not
        // written has to fail to open.
        try {
            ReadBmpFile(folder_.File(std::string("missing-") + name));
            ADD_FAILURE() << name << ": a missing file was opened";
        } catch (const BmpError& error) {
            EXPECT_EQ(error.Cause(), BmpErrorCause::CannotOpen) << name;
        }
    }
}

TEST_F(BmpReaderFiles, ZeroLengthBitmapIsAnEmptyPicture) {
    const TIndexedImage image = ReadBmpFile(folder_.Write("empty.bmp", {}));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

TEST_F(BmpReaderFiles, MissingFileAndFolderCannotBeOpened) {
    const std::string missing = folder_.File("missing.bmp");
    try {
        ReadBmpFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::CannotOpen);
        EXPECT_EQ(std::string(error.what()), "Cannot open \"" + missing + "\": No such file or directory.");
    }
    // Writing a file inside it makes a folder whose own name ends in .bmp, so the extension is
    // acceptable and the refusal has to come from opening it.
    folder_.Write("folder.bmp/inside", {});
    try {
        ReadBmpFile(folder_.File("folder.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::CannotOpen);
    }
}

// The way the editor imports: the new picture takes the place of the old one
// only if reading succeeds, so every failure leaves the old one as it was.
TEST_F(BmpReaderFiles, EveryFailureLeavesTheCallersPictureUntouched) {
    TIndexedImage map = ReadBmpFile(folder_.Write("good.bmp", SmallBitmap()));
    // Changed by hand after reading, so the checks also notice a picture whose traits were reset
    // while its pixels stayed the same.
    map.TopDown = true;
    map.XPelsPerMeter = 77;
    const std::vector<uint8_t> pixelsBefore(map.Pixels(), map.Pixels() + 2);
    const PaletteColors paletteBefore = map.ReadPalette();

    struct Case {
        std::string path;
        BmpErrorCause cause;
    };
    // The cases fail for the name, the opening, a header value, and data that ends early: 30 bytes
    // stop 16 bytes into the bitmap header.
    const Case cases[] = {
        {folder_.Write("map.png", SmallBitmap()), BmpErrorCause::UnknownExtension},
        {folder_.File("absent.bmp"), BmpErrorCause::CannotOpen},
        {folder_.Write("planes.bmp", BmpBuilder().Planes(2).Build()), BmpErrorCause::NotValidBitmap},
        {folder_.Write("short.bmp", Truncated(SmallBitmap(), 30)), BmpErrorCause::ReadError},
    };
    for (const Case& c : cases) {
        try {
            // When the read throws, the assignment does not run, which keeps the old picture. The
            // same map goes through all cases without being restored, so damage from one would
            // also show in the next.
            map = ReadBmpFile(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const BmpError& error) {
            EXPECT_EQ(error.Cause(), c.cause) << error.what();
        }
        EXPECT_EQ(map.Width(), 2);
        EXPECT_EQ(map.Height(), 1);
        EXPECT_EQ(std::vector<uint8_t>(map.Pixels(), map.Pixels() + 2), pixelsBefore);
        EXPECT_EQ(map.Palette(), paletteBefore);
        EXPECT_TRUE(map.TopDown);
        EXPECT_EQ(map.XPelsPerMeter, 77);
    }
}

}  // namespace
}  // namespace quarvel
