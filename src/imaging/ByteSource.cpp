/*
 * Supplies bytes by offset from memory, spread over one or more spans, and front to back through
 * BoundedReader. The reader's unread bytes lie between start_ and end_: Fill adds to them from the
 * source and Consume drops them from the front.
 */
#include "imaging/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace quarvel {

size_t ByteSource::ReadAt(uint64_t offset, void* into, size_t size) {
    const ByteSpan span{static_cast<uint8_t*>(into), size};
    return ReadAt(offset, &span, 1);
}

MemoryByteSource::MemoryByteSource(const uint8_t* data, size_t size, std::string name)
    : data_(data), size_(size), name_(std::move(name)) {}

size_t MemoryByteSource::ReadAt(uint64_t offset, const ByteSpan* spans, size_t count) {
    size_t done = 0;
    // With 10 bytes of data, offset 7 and spans of 2 and 4, the spans get 2 bytes and 1, and 3 is
    // returned.
    for (size_t i = 0; i < count && offset < size_; ++i) {
        const size_t part = size_t(std::min<uint64_t>(spans[i].Size, size_ - offset));
        if (part > 0)
            std::memcpy(spans[i].Data, data_ + offset, part);
        offset += part;
        done += part;
    }
    return done;
}

BoundedReader::BoundedReader(ByteSource& source, uint64_t offset, uint64_t limit)
    : source_(source), next_(offset), remaining_(limit) {}

// Pointers from an earlier Data() call may dangle afterwards, since the buffer can be shifted or
// resized.
size_t BoundedReader::Fill(size_t want) {
    if (end_ - start_ >= want)
        return want;
    if (ended_ || remaining_ == 0)
        return end_ - start_;
    // Keep what is left at the front and read as much as fits behind it.
    if (start_ > 0) {
        // The two ranges can overlap, which memcpy does not allow.
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    const size_t capacity = size_t(std::min<uint64_t>(std::max(want, BlockSize), end_ + remaining_));
    if (buffer_.size() < capacity)
        buffer_.resize(capacity);
    const size_t ask = size_t(std::min<uint64_t>(capacity - end_, remaining_));
    const size_t got = source_.ReadAt(next_, buffer_.data() + end_, ask);
    next_ += got;
    remaining_ -= got;
    end_ += got;
    ended_ = got < ask;
    return std::min(want, end_);
}

}  // namespace quarvel
