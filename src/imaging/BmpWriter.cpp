#include "imaging/BmpWriter.h"

#include "imaging/BmpFailures.h"
#include "imaging/BmpFormat.h"
#include "imaging/QuarvelError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {
namespace {

constexpr uint32_t InfoFormPixelOffset = bmp::FileHeaderSize + bmp::InfoHeaderSize + 256 * bmp::QuadEntrySize;
constexpr uint32_t CoreFormPixelOffset = bmp::FileHeaderSize + bmp::CoreHeaderSize + 256 * bmp::TripleEntrySize;

uint64_t PixelArraySize(const TIndexedImage& image) {
    return bmp::RowStride(uint64_t(image.Width()), 8) * uint64_t(image.Height());
}

// Why the picture cannot be expressed in the form its traits ask for; empty when it can.
std::string EncodingProblem(const TIndexedImage& image) {
    if (image.IsEmpty())
        return {};
    const uint32_t offset = image.CoreHeader ? CoreFormPixelOffset : InfoFormPixelOffset;
    const std::string size = std::to_string(image.Width()) + " x " + std::to_string(image.Height());
    if (image.CoreHeader && (image.Width() > 0xFFFF || image.Height() > 0xFFFF))
        return "a picture of " + size + " pixels does not fit a bitmap with a core header";
    if (PixelArraySize(image) + offset > std::numeric_limits<uint32_t>::max())
        return "a picture of " + size + " pixels is too large for a bitmap file";
    return {};
}

void PutFileHeader(uint8_t* out, uint32_t fileSize, uint32_t pixelOffset) {
    bmp::StoreU16(out + 0, bmp::FileType);
    bmp::StoreU32(out + 2, fileSize);
    bmp::StoreU16(out + 6, 0);
    bmp::StoreU16(out + 8, 0);
    bmp::StoreU32(out + 10, pixelOffset);
}

uint8_t* PutInfoHeader(uint8_t* out, const TIndexedImage& image, uint32_t pixelArraySize) {
    bmp::StoreU32(out + 0, bmp::InfoHeaderSize);
    bmp::StoreU32(out + 4, uint32_t(image.Width()));
    bmp::StoreU32(out + 8, uint32_t(image.TopDown ? -image.Height() : image.Height()));
    bmp::StoreU16(out + 12, 1);
    bmp::StoreU16(out + 14, 8);
    bmp::StoreU32(out + 16, bmp::BiRgb);
    bmp::StoreU32(out + 20, pixelArraySize);
    bmp::StoreU32(out + 24, uint32_t(image.XPelsPerMeter));
    bmp::StoreU32(out + 28, uint32_t(image.YPelsPerMeter));
    bmp::StoreU32(out + 32, 256);
    bmp::StoreU32(out + 36, 0);
    out += bmp::InfoHeaderSize;
    for (const TRgb& entry : image.Palette()) {
        *out++ = entry.Blue;
        *out++ = entry.Green;
        *out++ = entry.Red;
        *out++ = 0;
    }
    return out;
}

uint8_t* PutCoreHeader(uint8_t* out, const TIndexedImage& image) {
    bmp::StoreU32(out + 0, bmp::CoreHeaderSize);
    bmp::StoreU16(out + 4, uint16_t(image.Width()));
    bmp::StoreU16(out + 6, uint16_t(image.Height()));
    bmp::StoreU16(out + 8, 1);
    bmp::StoreU16(out + 10, 8);
    out += bmp::CoreHeaderSize;
    for (const TRgb& entry : image.Palette()) {
        *out++ = entry.Blue;
        *out++ = entry.Green;
        *out++ = entry.Red;
    }
    return out;
}

// Rows go bottom row first unless the picture came from a top-down file; the
// padding bytes are already zero because the buffer starts zeroed.
void PutPixelRows(uint8_t* out, const TIndexedImage& image, bool topRowFirst) {
    const size_t width = size_t(image.Width());
    const size_t stride = size_t(bmp::RowStride(width, 8));
    const int32_t height = image.Height();
    for (int32_t stored = 0; stored < height; ++stored) {
        const int32_t row = topRowFirst ? stored : height - 1 - stored;
        std::memcpy(out + size_t(stored) * stride, image.PixelRow(row), width);
    }
}

// A temporary file beside the target that replaces the target only on Commit;
// if anything goes wrong before, the temporary file is removed and the target
// keeps what it held.
class TReplacingFile {
public:
    explicit TReplacingFile(const std::string& path) : path_(path), target_(ResolvedTarget(path)) { Create(); }

    ~TReplacingFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(temporary_.c_str());
    }

    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(const std::vector<uint8_t>& bytes) {
        const uint8_t* next = bytes.data();
        size_t remaining = bytes.size();
        while (remaining > 0) {
            const ssize_t written = ::write(fd_, next, remaining);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                bmp::FailWrite(path_, written < 0 ? bmp::SystemReason(errno) : "nothing could be written");
            next += written;
            remaining -= size_t(written);
        }
    }

    void Commit() {
        if (::fsync(fd_) != 0)
            bmp::FailWrite(path_, bmp::SystemReason(errno));
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            bmp::FailWrite(path_, bmp::SystemReason(errno));
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            bmp::FailCannotCreate(path_, bmp::SystemReason(errno));
        committed_ = true;
    }

private:
    // Writing through a symbolic link replaces the file it points to, not the link.
    static std::string ResolvedTarget(const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            if (char* resolved = ::realpath(path.c_str(), nullptr)) {
                std::string target(resolved);
                ::free(resolved);
                return target;
            }
        }
        return path;
    }

    void Create() {
        const size_t slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            committed_ = true;  // nothing of ours to remove
            bmp::FailCannotCreate(path_, bmp::SystemReason(errno));
        }
        KeepPermissionsOfExistingTarget();
    }

    void KeepPermissionsOfExistingTarget() {
        struct stat existing {};
        if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            (void)::fchmod(fd_, existing.st_mode & 07777);
    }

    std::string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

std::vector<uint8_t> EncodeBmp(const TIndexedImage& image) {
    if (image.IsEmpty())
        return {};
    const std::string problem = EncodingProblem(image);
    if (!problem.empty())
        throw QuarvelError("Cannot encode the picture: " + problem + ".");

    const uint32_t pixelArraySize = uint32_t(PixelArraySize(image));
    const uint32_t pixelOffset = image.CoreHeader ? CoreFormPixelOffset : InfoFormPixelOffset;
    std::vector<uint8_t> bytes(size_t(pixelOffset) + pixelArraySize, 0);
    PutFileHeader(bytes.data(), uint32_t(bytes.size()), pixelOffset);
    uint8_t* const header = bytes.data() + bmp::FileHeaderSize;
    uint8_t* const pixels =
        image.CoreHeader ? PutCoreHeader(header, image) : PutInfoHeader(header, image, pixelArraySize);
    PutPixelRows(pixels, image, image.TopDown && !image.CoreHeader);
    return bytes;
}

void WriteBmpFile(const TIndexedImage& image, const std::string& path) {
    const std::string problem = EncodingProblem(image);
    if (!problem.empty())
        bmp::FailWrite(path, problem);
    std::vector<uint8_t> bytes;
    try {
        bytes = EncodeBmp(image);
    } catch (const std::bad_alloc&) {
        bmp::FailWrite(path, "not enough memory to build the file");
    }
    TReplacingFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace quarvel
