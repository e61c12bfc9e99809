/*
 * Serves stored rows out of a buffer that holds one block of neighbouring rows. Row works out
 * which block a row belongs to and calls Load when another one is held; Load reads the part inside
 * the layout's pixel span and zeroes the rest.
 */
#include "imaging/BmpStoredRows.h"

#include <algorithm>
#include <cstring>

namespace quarvel::bmp {

// A stride of 1000 gives 262 rows per block, or the whole picture if it is shorter.
StoredRows::StoredRows(const BmpLayout& layout)
    : layout_(layout),
      rowsPerBlock_(int32_t(std::clamp<size_t>(BlockBytes / layout.Stride, 1, size_t(layout.Height)))),
      buffer_(size_t(rowsPerBlock_) * layout.Stride) {}

const uint8_t* StoredRows::Row(int32_t stored) {
    const int32_t block = stored / rowsPerBlock_;
    if (block != loaded_)
        Load(block);
    return buffer_.data() + size_t(stored - block * rowsPerBlock_) * layout_.Stride;
}

void StoredRows::Load(int32_t block) {
    const int32_t first = block * rowsPerBlock_;
    const size_t rows = size_t(std::min(rowsPerBlock_, layout_.Height - first));
    const size_t bytes = rows * layout_.Stride;
    const uint64_t start = uint64_t(first) * layout_.Stride;
    // The comparison comes first because the unsigned subtraction would wrap for a block that
    // starts past the pixel data.
    const size_t present = start < layout_.PixelBytes ? size_t(std::min<uint64_t>(bytes, layout_.PixelBytes - start)) : 0;
    const size_t got = present > 0 ? layout_.Source->ReadAt(layout_.PixelOffset + start, buffer_.data(), present) : 0;
    std::memset(buffer_.data() + got, 0, bytes - got);
    loaded_ = block;
}

}  // namespace quarvel::bmp
