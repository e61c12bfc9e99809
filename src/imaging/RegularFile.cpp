#include "imaging/RegularFile.h"
#include "imaging/FileFailures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace quarvel {
namespace {

[[noreturn]] void FailNotRegular(const std::string& path, mode_t mode) {
    FailCannotOpen(path, std::string("it is not a regular file but ") + FileKindName(mode));
}

// The most spans one preadv takes (IOV_MAX on Linux).
constexpr size_t SpansPerCall = 1024;

}  // namespace

std::string FileKindName(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "a special file";
    }
}

RegularFile::RegularFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than "No such device".
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            FailNotRegular(path, info.st_mode);
        FailCannotOpen(path, SystemReason(error));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        FailCannotOpen(path, SystemReason(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        FailNotRegular(path, info.st_mode);
    }
    // Reads of a regular file never wait anyway; the flag only kept the open from blocking.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = uint64_t(info.st_size);
}

RegularFile::~RegularFile() { ::close(fd_); }

std::string ReadWholeFile(const std::string& path, uint64_t limit, const std::string& kind) {
    RegularFile file(path);
    if (file.Size() > limit)
        FailTooLong(path, kind, limit);
    // One byte more than allowed tells a file that grew since it was opened.
    std::string text(size_t(file.Size()) + 1, '\0');
    size_t length = 0;
    for (;;) {
        const size_t got = file.ReadAt(length, text.data() + length, text.size() - length);
        length += got;
        if (length > limit)
            FailTooLong(path, kind, limit);
        if (length < text.size())
            break;
        text.resize(size_t(std::min<uint64_t>(limit + 1, uint64_t(text.size()) * 2)));
    }
    text.resize(length);
    return text;
}

size_t RegularFile::ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) {
    iovec batch[SpansPerCall];
    size_t done = 0;
    size_t next = 0;          // first span not yet filled
    size_t filledOfNext = 0;  // bytes already in that span
    while (next < count) {
        size_t used = 0;
        for (size_t i = next; i < count && used < SpansPerCall; ++i) {
            const size_t skip = i == next ? filledOfNext : 0;
            if (spans[i].Size > skip)
                batch[used++] = iovec{spans[i].Data + skip, spans[i].Size - skip};
        }
        if (used == 0)
            break;
        const ssize_t got = ::preadv(fd_, batch, int(used), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            FailRead(path_, SystemReason(errno));
        if (got == 0)
            break;
        offset += uint64_t(got);
        done += size_t(got);
        // Step over the spans this call filled, possibly stopping inside one.
        size_t left = size_t(got) + filledOfNext;
        while (next < count && left >= spans[next].Size) {
            left -= spans[next].Size;
            ++next;
        }
        filledOfNext = left;
    }
    return done;
}

}  // namespace quarvel
