/*
 * Pins the bytes that EncodeBmp produces and what WriteBmpFile leaves on disk, both on success and
 * after a failure. The layout tests encode a small known picture and read header fields back at
 * fixed offsets. The file tests compare the written file with EncodeBmp's result and list the
 * folder, which shows whether a temporary file was left behind. One helper lowers the process's
 * file size limit so that a write fails part way.
 */
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/BmpTestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quarvel {
namespace {

// Assembles a little-endian value byte by byte, so neither alignment nor the machine's byte order
// matters. The cast comes before the shift because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. There is no bounds check: callers assert the total size first.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

// Row 0 is 1 2 3, row 1 is 4 5 6; palette entry i is (i, 2i, 3i) modulo 256.
TIndexedImage ThreeByTwo() {
    // The pixel values all differ, as do the factors of the three palette channels, so swapped
    // rows, columns or channels show up in the encoded bytes.
    TIndexedImage image;
    image.Resize(3, 2);
    const uint8_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        std::copy(rows[y], rows[y] + 3, image.PixelRow(y));
    PaletteColors palette{};
    // The casts wrap: entry 100 is (100, 200, 44), since 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        palette[i] = Rgb{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)};
    image.WritePalette(palette);
    return image;
}

TEST(BmpWriter, InfoFormOfThreeByTwoMatchesTheLayout) {
    TIndexedImage image = ThreeByTwo();
    image.XPelsPerMeter = 2835;
    // A negative resolution makes no physical sense but must be written unchanged.
    image.YPelsPerMeter = -7;
    const std::vector<uint8_t> bytes = EncodeBmp(image);

    // 14 bytes of file header, 40 of info header, 256 * 4 of palette and 2 rows of 4 bytes make
    // 1086; without the rows it is 1078, the pixel offset checked below.
    ASSERT_EQ(bytes.size(), 1086u);
    EXPECT_EQ(U16At(bytes, 0), 0x4D42);
    EXPECT_EQ(U32At(bytes, 2), 1086u);
    EXPECT_EQ(U32At(bytes, 6), 0u);
    EXPECT_EQ(U32At(bytes, 10), 1078u);
    EXPECT_EQ(U32At(bytes, 14), 40u);
    EXPECT_EQ(int32_t(U32At(bytes, 18)), 3);
    EXPECT_EQ(int32_t(U32At(bytes, 22)), 2);
    EXPECT_EQ(U16At(bytes, 26), 1);
    EXPECT_EQ(U16At(bytes, 28), 8);
    EXPECT_EQ(U32At(bytes, 30), 0u);
    EXPECT_EQ(U32At(bytes, 34), 8u);
    EXPECT_EQ(int32_t(U32At(bytes, 38)), 2835);
    EXPECT_EQ(int32_t(U32At(bytes, 42)), -7);
    EXPECT_EQ(U32At(bytes, 46), 256u);
    EXPECT_EQ(U32At(bytes, 50), 0u);
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored as blue, green, red and a zero byte, the reverse of the order
        // in Rgb.
        const std::vector<uint8_t> quad(bytes.begin() + 54 + 4 * i, bytes.begin() + 58 + 4 * i);
        EXPECT_EQ(quad, (std::vector<uint8_t>{uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), 0})) << "entry " << i;
    }
    const std::vector<uint8_t> pixels(bytes.begin() + 1078, bytes.end());
    // The bottom row comes first, and each 3-byte row gets one zero byte to reach a multiple of 4.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(BmpWriter, TopDownPictureIsWrittenTopRowFirstWithNegativeHeight) {
    TIndexedImage image = ThreeByTwo();
    image.TopDown = true;
    const std::vector<uint8_t> bytes = EncodeBmp(image);

    ASSERT_EQ(bytes.size(), 1086u);
    // Only the sign of the height and the order of the rows differ from the usual form; the sizes
    // stay the same.
    EXPECT_EQ(int32_t(U32At(bytes, 22)), -2);
    EXPECT_EQ(U32At(bytes, 34), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1078, bytes.end()), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(BmpWriter, CoreFormOfThreeByTwoMatchesTheLayout) {
    TIndexedImage image = ThreeByTwo();
    image.CoreHeader = true;
    // This flag and the resolution below must have no effect: the height stays 2 and the rows stay
    // bottom-up.
    image.TopDown = true;  // the core form has no top-down variant
    image.XPelsPerMeter = 99;
    const std::vector<uint8_t> bytes = EncodeBmp(image);

    // 14 + 12 + 256 * 3 + 8 = 802. The core palette has three bytes per entry, without the zero
    // byte, so the pixels start at 26 + 768 = 794.
    ASSERT_EQ(bytes.size(), 802u);
    EXPECT_EQ(U16At(bytes, 0), 0x4D42);
    EXPECT_EQ(U32At(bytes, 2), 802u);
    EXPECT_EQ(U32At(bytes, 6), 0u);
    EXPECT_EQ(U32At(bytes, 10), 794u);
    EXPECT_EQ(U32At(bytes, 14), 12u);
    EXPECT_EQ(U16At(bytes, 18), 3);
    EXPECT_EQ(U16At(bytes, 20), 2);
    EXPECT_EQ(U16At(bytes, 22), 1);
    EXPECT_EQ(U16At(bytes, 24), 8);
    for (int i = 0; i < 256; ++i) {
        const std::vector<uint8_t> triple(bytes.begin() + 26 + 3 * i, bytes.begin() + 29 + 3 * i);
        EXPECT_EQ(triple, (std::vector<uint8_t>{uint8_t(3 * i), uint8_t(2 * i), uint8_t(i)})) << "entry " << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 794, bytes.end()), (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

// The stride is the width rounded up to a multiple of 4, so 5 becomes 8 while 4 stays 4. The
// padding bytes must be zero, not leftovers of memory.
TEST(BmpWriter, RowsArePaddedToWholeWords) {
    struct Case {
        int32_t width;
        size_t stride;
    };
    for (const Case& c : {Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{7, 8}, Case{8, 8}}) {
        TIndexedImage image;
        image.Resize(c.width, 3);
        for (int32_t y = 0; y < 3; ++y)
            std::fill(image.PixelRow(y), image.PixelRow(y) + c.width, uint8_t(0xAB));
        const std::vector<uint8_t> bytes = EncodeBmp(image);
        ASSERT_EQ(bytes.size(), 1078 + 3 * c.stride) << "width " << c.width;
        EXPECT_EQ(U32At(bytes, 34), 3 * c.stride);
        for (size_t row = 0; row < 3; ++row)
            for (size_t x = 0; x < c.stride; ++x)
                EXPECT_EQ(bytes[1078 + row * c.stride + x], x < size_t(c.width) ? 0xAB : 0) << "width " << c.width;
    }
}

TEST(BmpWriter, EmptyPictureEncodesToNothing) {
    TIndexedImage image;
    EXPECT_TRUE(EncodeBmp(image).empty());
    // One zero dimension is enough to make a picture empty, even with a width of 5.
    image.Resize(5, 0);
    EXPECT_TRUE(EncodeBmp(image).empty());
}

TEST(BmpWriter, EmptyPictureReplacesAFileWithAZeroLengthFile) {
    test::BmpTempFolder folder;
    const std::string path = folder.Write("map.bmp", {1, 2, 3, 4});
    WriteBmpFile(TIndexedImage(), path);
    EXPECT_TRUE(test::ReadFileBytes(path).empty());
    // Needed beside the check above, because ReadFileBytes also returns nothing for a missing
    // file. The listing proves that map.bmp is still there and that nothing else is.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
}

TEST(BmpWriter, WriteReplacesAnExistingFileAndKeepsItsPermissions) {
    test::BmpTempFolder folder;
    // The old file is longer than the 1086 bytes that replace it, so a tail left over from it
    // would be noticed.
    const std::string path = folder.Write("map.bmp", std::vector<uint8_t>(5000, 0x55));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const TIndexedImage image = ThreeByTwo();

    WriteBmpFile(image, path);

    EXPECT_EQ(test::ReadFileBytes(path), EncodeBmp(image));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(BmpWriter, WriteCreatesANewFile) {
    test::BmpTempFolder folder;
    const std::string path = folder.File("new.bmp");
    WriteBmpFile(ThreeByTwo(), path);
    EXPECT_EQ(test::ReadFileBytes(path), EncodeBmp(ThreeByTwo()));
}

TEST(BmpWriter, FolderThatDoesNotExistCannotBeCreatedInto) {
    test::BmpTempFolder folder;
    const std::string path = folder.File("missing/map.bmp");
    try {
        WriteBmpFile(ThreeByTwo(), path);
        FAIL() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::CannotCreate);
        // The message must quote the path the caller gave, not that of some temporary file.
        EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos) << error.what();
    }
    // The missing folder must not be created on the way.
    EXPECT_TRUE(folder.Entries().empty());
}

// A target that is a folder: everything is written, but the final rename
// fails. The folder and its contents must survive and no temporary is left.
TEST(BmpWriter, TargetThatCannotBeReplacedIsLeftAloneAndTheTemporaryRemoved) {
    test::BmpTempFolder folder;
    // Write creates parent folders, so this makes map.bmp a folder that is not empty, which a file
    // cannot be renamed over.
    folder.Write("map.bmp/inside.txt", {7, 7, 7});
    try {
        WriteBmpFile(ThreeByTwo(), folder.File("map.bmp"));
        FAIL() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::CannotCreate);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
    EXPECT_EQ(test::ReadFileBytes(folder.File("map.bmp/inside.txt")), (std::vector<uint8_t>{7, 7, 7}));
}

// Lowers this process's file size limit so that writing really stops part
// way (this works for root too, unlike read-only folders).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error code instead, so this must happen before the limit is
        // lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is changed. A process without privileges may raise that again up to
        // the hard limit, but could never undo a lowered hard limit.
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, in reverse order of the constructor, so the signal stays
        // ignored as long as the low limit holds.
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool Active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

TEST(BmpWriter, WriteThatFailsPartWayKeepsTheOldFile) {
    test::BmpTempFolder folder;
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'm', 'a', 'p'};
    const std::string path = folder.Write("map.bmp", old);
    TIndexedImage image;
    // Encoded, this takes 1078 + 100 * 100 = 11078 bytes, well over the 4096 allowed below.
    image.Resize(100, 100);

    {
        // Lives in its own block, so that the old limit is back before the remaining checks run,
        // even when an assertion leaves early.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        try {
            WriteBmpFile(image, path);
            ADD_FAILURE() << "no error";
        } catch (const BmpError& error) {
            EXPECT_EQ(error.Cause(), BmpErrorCause::WriteError);
            EXPECT_NE(std::string(error.what()).find("\"" + path + "\""), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(test::ReadFileBytes(path), old);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
}

TEST(BmpWriter, PictureTooLargeForACoreHeaderIsAWriteError) {
    test::BmpTempFolder folder;
    TIndexedImage image;
    // The core header stores the width in 16 bits, so 65535 is the most it can hold.
    image.Resize(70000, 1);
    image.CoreHeader = true;
    // EncodeBmp alone throws the general error; WriteBmpFile must report the same problem as a
    // BmpError with a cause, and leave no file behind.
    EXPECT_THROW(EncodeBmp(image), QuarvelError);
    try {
        WriteBmpFile(image, folder.File("wide.bmp"));
        FAIL() << "no error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::WriteError);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace quarvel
