#include "imaging/BmpReader.h"

#include "imaging/BmpFailures.h"
#include "imaging/BmpIndexedDecoder.h"
#include "imaging/BmpLayout.h"
#include "imaging/BmpTrueColourDecoder.h"

#include <cerrno>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {
namespace {

// The text after the last dot of the file name itself, in lower case; empty
// when the name has no dot. Dots in folder names do not count.
std::string LowerCaseExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

enum class TExtensionKind { Bitmap, OtherPicture, Unknown };

TExtensionKind KindOfExtension(const std::string& extension) {
    if (extension == "bmp")
        return TExtensionKind::Bitmap;
    if (extension == "ico" || extension == "emf" || extension == "wmf")
        return TExtensionKind::OtherPicture;
    return TExtensionKind::Unknown;
}

class TOpenFile {
public:
    explicit TOpenFile(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            bmp::FailCannotOpen(path, bmp::SystemReason(errno));
        if (::fstat(fd_, &info_) != 0) {
            const int error = errno;
            ::close(fd_);
            bmp::FailCannotOpen(path, bmp::SystemReason(error));
        }
        if (S_ISDIR(info_.st_mode)) {
            ::close(fd_);
            bmp::FailCannotOpen(path, bmp::SystemReason(EISDIR));
        }
    }

    ~TOpenFile() { ::close(fd_); }

    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    // The whole file in one buffer; a regular file is read in one go.
    std::vector<uint8_t> ReadAll() {
        std::vector<uint8_t> bytes;
        try {
            if (S_ISREG(info_.st_mode)) {
                bytes.resize(size_t(info_.st_size));
                bytes.resize(ReadInto(bytes, 0));
                return bytes;
            }
            size_t filled = 0;
            do {  // a pipe or device: its length is known only at its end
                bytes.resize(bytes.size() + 65536);
                filled = ReadInto(bytes, filled);
            } while (filled == bytes.size());
            bytes.resize(filled);
        } catch (const std::bad_alloc&) {
            bmp::FailRead(path_, "not enough memory to hold the file");
        }
        return bytes;
    }

private:
    // Reads until the buffer is full or the file ends; returns the bytes held.
    size_t ReadInto(std::vector<uint8_t>& bytes, size_t filled) {
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd_, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                bmp::FailRead(path_, bmp::SystemReason(errno));
            if (got == 0)
                break;
            filled += size_t(got);
        }
        return filled;
    }

    std::string path_;
    int fd_;
    struct stat info_ {};
};

}  // namespace

TIndexedImage ReadBmpBytes(const uint8_t* data, size_t size, const std::string& name) {
    if (size == 0)
        return TIndexedImage();
    const bmp::TBmpLayout layout = bmp::ParseBmpLayout(data, size, name);
    try {
        return layout.IsIndexed() ? bmp::DecodeIndexedBmp(layout) : bmp::DecodeTrueColourBmp(layout);
    } catch (const std::bad_alloc&) {
    } catch (const QuarvelError&) {
    }
    bmp::FailRead(name, "not enough memory for a picture of " + std::to_string(layout.Width) + " x " +
                            std::to_string(layout.Height) + " pixels");
}

TIndexedImage ReadBmpFile(const std::string& path) {
    const std::string extension = LowerCaseExtension(path);
    const TExtensionKind kind = KindOfExtension(extension);
    if (kind == TExtensionKind::Unknown)
        bmp::FailUnknownExtension(path, extension);
    TOpenFile file(path);
    // Icons and metafiles are not bitmaps: once the file opens, the map is simply empty.
    if (kind == TExtensionKind::OtherPicture)
        return TIndexedImage();
    const std::vector<uint8_t> bytes = file.ReadAll();
    return ReadBmpBytes(bytes.data(), bytes.size(), path);
}

}  // namespace quarvel
