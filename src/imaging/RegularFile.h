#pragma once

#include "imaging/ByteSource.h"

#include <cstdint>
#include <string>

namespace quarvel {

// A regular file opened for reading: the one kind of file a picture can come
// from. Opening never blocks: the file is opened without waiting (a FIFO with
// no writer would otherwise hang the open) and then refused at once unless it
// is a regular file; a FIFO, a device, a socket or a folder never gets read,
// so no endless or stalled stream can reach a reader. Symbolic links are
// followed. The length is taken when the file is opened. The file is closed
// when the object goes.
class RegularFile : public ByteSource {
public:
    // Throws FileError (CannotOpen) naming the file and the system's reason,
    // or, for another kind of file, saying that it is not a regular file and
    // what it is instead.
    explicit RegularFile(const std::string& path);
    ~RegularFile() override;

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return path_; }
    // Scattered positioned reads (preadv), a batch of spans per system call.
    size_t ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) override;
    using ByteSource::ReadAt;

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The whole of a regular file that is read at once rather than by a picture
// reader (a merge plan), at most `limit` bytes. It is opened as RegularFile
// opens, so a FIFO, a device or a folder is refused at once without
// blocking; a longer file is refused from its length before anything is
// read, and one that grows while it is read is refused once it passes
// `limit`, so memory stays bounded by `limit`. `kind` names what the file was
// meant to be in that message ("a plan").
// Throws FileError: CannotOpen as RegularFile does, ReadError when reading
// fails or the file is longer than `limit`.
std::string ReadWholeFile(const std::string& path, uint64_t limit, const std::string& kind);

// "a FIFO", "a folder", "a character device" ... for a file type from stat().
std::string FileKindName(unsigned mode);

}  // namespace quarvel
