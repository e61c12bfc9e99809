#pragma once

#include "imaging/BmpLayout.h"

#include <cstdint>
#include <vector>

namespace quarvel::bmp {

// The stored rows of uncompressed pixel data, read from the source a block of
// neighbouring rows at a time (about BlockBytes, at least one row), so that
// walking the rows in either direction reads each block once and memory stays
// at one block whatever the picture's size. Bytes the file does not hold read
// as 0.
class StoredRows {
public:
    static constexpr size_t BlockBytes = size_t(256) << 10;

    explicit StoredRows(const BmpLayout& layout);

    // Stored row `stored` (0 = the first in the file), Stride bytes, valid
    // until the next call. Throws FileError (ReadError) when the source fails.
    const uint8_t* Row(int32_t stored);

private:
    void Load(int32_t block);

    const BmpLayout& layout_;
    int32_t rowsPerBlock_;
    int32_t loaded_ = -1;
    std::vector<uint8_t> buffer_;
};

}  // namespace quarvel::bmp
