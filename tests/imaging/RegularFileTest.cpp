#include "imaging/BmpReader.h"
#include "imaging/BmpTestFiles.h"
#include "imaging/BmpWriter.h"
#include "imaging/PictureFile.h"
#include "imaging/RegularFile.h"
#include "support/DrawPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarvel {
namespace {

TIndexedImage SmallPicture() {
    return test::DrawPicture(5, 3, [](int32_t x, int32_t y) { return 10 * y + x; });
}

// Runs `read` on a thread of its own and gives up waiting after a while, so
// that a read which blocks for ever fails the test instead of hanging it. A
// thread still blocked then is left behind; the process ends regardless.
std::function<void()> Guarded(std::function<void()> read, bool& finished) {
    return [read, &finished] {
        auto done = std::make_shared<std::promise<std::exception_ptr>>();
        std::future<std::exception_ptr> result = done->get_future();
        std::thread([read, done] {
            try {
                read();
                done->set_value(nullptr);
            } catch (...) {
                done->set_value(std::current_exception());
            }
        }).detach();
        finished = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (finished)
            if (std::exception_ptr error = result.get())
                std::rethrow_exception(error);
    };
}

enum class Kind { Regular, Fifo, CharacterDevice, Folder, Socket };

struct KindCase {
    const char* name;
    Kind kind;
    bool throughLink;
    const char* kindName;  // as the message gives it; empty for a readable file
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class FileKinds : public ::testing::TestWithParam<KindCase> {
protected:
    // Makes a file of the case's kind named map.bmp (or a link of that name to it).
    std::string MakeFile(const KindCase& c) {
        const std::string target = c.throughLink ? folder_.File("target") : folder_.File("map.bmp");
        switch (c.kind) {
        case Kind::Regular:
            folder_.Write(c.throughLink ? "target" : "map.bmp", EncodeBmp(SmallPicture()));
            break;
        case Kind::Fifo:
            EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
            break;
        case Kind::CharacterDevice:
            EXPECT_EQ(::symlink("/dev/zero", target.c_str()), 0);
            break;
        case Kind::Folder:
            EXPECT_EQ(::mkdir(target.c_str(), 0700), 0);
            break;
        case Kind::Socket: {
            socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            EXPECT_LT(target.size(), sizeof address.sun_path);
            target.copy(address.sun_path, sizeof address.sun_path - 1);
            EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            break;
        }
        }
        if (c.throughLink) {
            EXPECT_EQ(::symlink(target.c_str(), folder_.File("map.bmp").c_str()), 0);
        }
        return folder_.File("map.bmp");
    }

    void TearDown() override {
        if (socket_ >= 0)
            ::close(socket_);
    }

    test::BmpTempFolder folder_;
    int socket_ = -1;
};

// Only a regular file is ever read; everything else is refused at once, before
// a byte is read, so neither a FIFO without a writer nor an endless device
// can hold the reader. /dev/zero stands for every character device.
TEST_P(FileKinds, OnlyRegularFilesAreReadAndTheRestAreRefusedAtOnce) {
    const KindCase& c = GetParam();
    const std::string path = MakeFile(c);
    TIndexedImage picture;
    bool finished = false;
    const auto read = Guarded([&] { picture = ReadBmpFile(path); }, finished);
    if (c.kind == Kind::Regular) {
        read();
        ASSERT_TRUE(finished);
        const TIndexedImage expected = SmallPicture();
        EXPECT_EQ(std::vector<uint8_t>(picture.Pixels(), picture.Pixels() + 15),
                  std::vector<uint8_t>(expected.Pixels(), expected.Pixels() + 15));
        return;
    }
    try {
        read();
        ASSERT_TRUE(finished) << "the read did not return";
        ADD_FAILURE() << "read without an error";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.Cause(), BmpErrorCause::CannotOpen);
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open \"" + path + "\": it is not a regular file but " + c.kindName + ".");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKinds,
    ::testing::Values(KindCase{"Regular", Kind::Regular, false, ""},
                      KindCase{"LinkToRegular", Kind::Regular, true, ""},
                      KindCase{"Fifo", Kind::Fifo, false, "a FIFO"},
                      KindCase{"LinkToFifo", Kind::Fifo, true, "a FIFO"},
                      // /dev/zero itself cannot be named map.bmp, so both go through a link.
                      KindCase{"CharacterDevice", Kind::CharacterDevice, false, "a character device"},
                      KindCase{"LinkToLinkToCharacterDevice", Kind::CharacterDevice, true, "a character device"},
                      KindCase{"Folder", Kind::Folder, false, "a folder"},
                      KindCase{"LinkToFolder", Kind::Folder, true, "a folder"},
                      KindCase{"Socket", Kind::Socket, false, "a socket"},
                      KindCase{"LinkToSocket", Kind::Socket, true, "a socket"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Every reader the name can choose refuses a FIFO at once: PNG as well as
// BMP, and an icon (whose name gives an empty picture once the file opens).
TEST(RegularFile, FifoIsRefusedWhateverReaderItsNameChooses) {
    test::BmpTempFolder folder;
    for (const char* name : {"map.ico", "map.png", "map.bmp"}) {
        const std::string path = folder.File(name);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        bool finished = false;
        try {
            Guarded([&] { ReadPictureFile(path); }, finished)();
            ADD_FAILURE() << name << " read without an error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), FileErrorCause::CannotOpen) << name;
            EXPECT_NE(std::string(error.what()).find("it is not a regular file but a FIFO"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(finished) << name;
    }
}

TEST(RegularFile, ReadsScatteredSpansAndStopsAtTheEnd) {
    test::BmpTempFolder folder;
    const std::string path = folder.Write("bytes", {1, 2, 3, 4, 5, 6, 7});
    RegularFile file(path);
    EXPECT_EQ(file.Size(), 7u);
    EXPECT_EQ(file.Name(), path);
    uint8_t a[2] = {};
    uint8_t b[3] = {};
    uint8_t c[4] = {9, 9, 9, 9};
    const ByteSpan spans[] = {{a, 2}, {b, 3}, {c, 4}};
    EXPECT_EQ(file.ReadAt(1, spans, 3), 6u);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 2), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(std::vector<uint8_t>(c, c + 4), (std::vector<uint8_t>{7, 9, 9, 9}));
    EXPECT_EQ(file.ReadAt(7, a, 2), 0u);
    EXPECT_EQ(file.ReadAt(100, a, 2), 0u);
}

TEST(RegularFile, MissingFileCannotBeOpened) {
    test::BmpTempFolder folder;
    try {
        RegularFile file(folder.File("absent"));
        ADD_FAILURE() << "opened";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::CannotOpen);
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
    }
}

TEST(BoundedReader, NeverReadsPastItsLimitAndHandsOutWhatItHas) {
    std::vector<uint8_t> bytes(300000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    MemoryByteSource source(bytes.data(), bytes.size(), "memory");
    BoundedReader reader(source, 1000, 200000);
    size_t taken = 0;
    while (size_t available = reader.Fill(777)) {
        ASSERT_EQ(reader.Data()[0], bytes[1000 + taken]);
        ASSERT_EQ(reader.Data()[available - 1], bytes[1000 + taken + available - 1]);
        reader.Consume(available);
        taken += available;
    }
    EXPECT_EQ(taken, 200000u);

    BoundedReader pastTheEnd(source, 299990, 1000);
    EXPECT_EQ(pastTheEnd.Fill(50), 10u);
    EXPECT_EQ(pastTheEnd.Fill(5), 5u);
}

}  // namespace
}  // namespace quarvel
