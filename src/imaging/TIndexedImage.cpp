#include "imaging/TIndexedImage.h"

#include "imaging/QuarvelError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace quarvel {

namespace {

// Far beyond any picture the editor makes or reads (files stop at 2^28 pixels);
// a request above it is treated as one for which no memory can be had, rather
// than handed to the allocator.
constexpr uint64_t MaxPixels = uint64_t(1) << 31;

OutOfMemoryError NoMemoryFor(int32_t width, int32_t height) {
    return OutOfMemoryError("Not enough memory for a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels.");
}

using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// A buffer of width x height pixels whose bytes are left as the allocator
// gives them; the picture is not touched, so a failure here changes nothing.
PixelBuffer NewPixels(int32_t width, int32_t height) {
    if (width < 0 || height < 0)
        throw QuarvelError("Cannot resize a picture to " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels.");
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (count > MaxPixels)
        throw NoMemoryFor(width, height);
    PixelBuffer buffer;
    try {
        buffer.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        throw NoMemoryFor(width, height);
    }
    return buffer;
}

}  // namespace

TIndexedImage::TIndexedImage() = default;

void TIndexedImage::Resize(int32_t width, int32_t height) {
    if (width == width_ && height == height_)
        return;
    PixelBuffer resized = NewPixels(width, height);
    std::fill(resized.begin(), resized.end(), NearestWhiteIndex());

    const int32_t keepWidth = std::min(width, width_);
    const int32_t keepHeight = std::min(height, height_);
    for (int32_t y = 0; y < keepHeight && keepWidth > 0; ++y)
        std::memcpy(resized.data() + size_t(y) * size_t(width), pixels_.data() + size_t(y) * size_t(width_),
                    size_t(keepWidth));

    pixels_.swap(resized);
    width_ = width;
    height_ = height;
}

void TIndexedImage::Allocate(int32_t width, int32_t height) {
    PixelBuffer fresh = NewPixels(width, height);
    pixels_.swap(fresh);
    width_ = width;
    height_ = height;
}

uint8_t* TIndexedImage::PixelRow(int32_t row) {
    return const_cast<uint8_t*>(static_cast<const TIndexedImage*>(this)->PixelRow(row));
}

const uint8_t* TIndexedImage::PixelRow(int32_t row) const {
    if (row < 0 || row >= height_)
        throw std::out_of_range("Pixel row " + std::to_string(row) + " is outside the picture.");
    return pixels_.data() + size_t(row) * size_t(width_);
}

void TIndexedImage::FillWhite() {
    std::fill(pixels_.begin(), pixels_.end(), NearestWhiteIndex());
}

uint32_t TIndexedImage::CountUsedIndices() const {
    std::array<bool, 256> used{};
    for (const uint8_t index : pixels_)
        used[index] = true;
    return uint32_t(std::count(used.begin(), used.end(), true));
}

uint8_t TIndexedImage::NearestWhiteIndex() const {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = 255 - palette_[i].Red;
        const int dg = 255 - palette_[i].Green;
        const int db = 255 - palette_[i].Blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8_t(best);
}

}  // namespace quarvel
