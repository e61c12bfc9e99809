#pragma once

#include "imaging/FileError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

// Where a run of bytes read from a source goes.
struct ByteSpan {
    uint8_t* Data;
    size_t Size;
};

// The bytes a picture reader decodes, read at any offset: an opened regular
// file (RegularFile) or a buffer in memory (MemoryByteSource). Readers ask only
// for what the picture's headers allow, so a source may be far longer than
// the picture without costing more than the picture.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The length of the data, fixed when the source was made.
    virtual uint64_t Size() const = 0;
    // The name that error messages give.
    virtual const std::string& Name() const = 0;

    // Fills the spans one after the other with the bytes from `offset` on and
    // returns how many bytes it wrote in all: fewer than the spans hold only
    // where the data ends (a file may also shrink while it is read). Costs one
    // copy of those bytes and no allocation. Throws FileError (ReadError).
    virtual size_t ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) = 0;

    size_t ReadAt(uint64_t offset, void* into, size_t size);
};

// A source over bytes the caller keeps alive for the source's lifetime.
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const uint8_t* data, size_t size, std::string name);

    uint64_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    size_t ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) override;
    using ByteSource::ReadAt;

private:
    const uint8_t* data_;
    size_t size_;
    std::string name_;
};

// Reads a stretch of a source front to back through a buffer of its own: at
// most `limit` bytes from `offset`, never more, whatever the source's length.
// The buffer holds at most BlockSize bytes (or one larger request) and less
// when the stretch is shorter, so memory stays small for any file.
class BoundedReader {
public:
    static constexpr size_t BlockSize = size_t(64) << 10;

    BoundedReader(ByteSource& source, uint64_t offset, uint64_t limit);

    // Makes the next `want` bytes available at Data(), reading from the source
    // when needed, and returns how many are: fewer than `want` only where the
    // stretch or the source ends. Throws FileError (ReadError) when the source fails.
    size_t Fill(size_t want);
    const uint8_t* Data() const { return buffer_.data() + start_; }
    // Moves past `count` bytes of those Fill made available.
    void Consume(size_t count) { start_ += count; }

private:
    ByteSource& source_;
    uint64_t next_;       // offset in the source of the first byte not yet read
    uint64_t remaining_;  // bytes of the stretch not yet read
    bool ended_ = false;  // the source gave less than asked: nothing more will come
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    size_t end_ = 0;
};

}  // namespace quarvel
