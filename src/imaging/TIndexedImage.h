#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarvel {

struct Rgb {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    friend bool operator==(const Rgb& a, const Rgb& b) {
        return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
    }
    friend bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }
};

using PaletteColors = std::array<Rgb, 256>;

// Palette entries 252 to 255 are the editor's own: it shows its overlay greys
// and cursor colours in them. No conversion of a true-colour picture uses
// them, and an export writes them back as the loaded file had them.
constexpr size_t FirstReservedEntry = 252;
constexpr size_t ReservedEntryCount = 4;

// What a reader does with a true-colour picture of more colours than the
// palette has free entries: quantise to a palette made for the picture (the
// default), or map every pixel to the fixed conversion palette.
enum class ColorReduction { Quantize, Fixed };

// How a reader came to a picture's indices, and how many distinct colours
// (true-colour pictures) or palette indices (indexed pictures) the file held.
enum class ColorMethod { Exact, Quantized, Fixed };
struct ColorOrigin {
    ColorMethod Method = ColorMethod::Exact;
    uint32_t SourceColors = 0;
};

// Leaves new elements of a vector uninitialised when it grows, so a picture
// about to be written whole is not first filled (for a large picture the fill
// costs as much as the writing).
template <typename T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// An 8-bit palette-indexed raster: one byte per pixel, row 0 at the top, and
// always exactly 256 palette entries. The four file traits are written only by
// the BMP reader and read only by the BMP writer.
class TIndexedImage {
public:
    TIndexedImage();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Same size is a no-op. Otherwise overlapping pixels keep their values and
    // new pixels take the nearest-white index. Throws QuarvelError (leaving the
    // image as it was) for a negative size, OutOfMemoryError when no memory
    // can be had.
    void Resize(int32_t width, int32_t height);

    // Gives the image a new size whose pixels hold no defined values yet, for
    // a caller that writes every pixel at once (a file reader): no fill and
    // no copy, so the pixels are touched only by that writing. The palette and
    // traits stay. Throws like Resize, leaving the image as it was.
    void Allocate(int32_t width, int32_t height);

    // Constant time, no allocation. Throws std::out_of_range outside 0..Height-1.
    uint8_t* PixelRow(int32_t row);
    const uint8_t* PixelRow(int32_t row) const;

    // All pixels, row after row, Width bytes each (no padding).
    uint8_t* Pixels() { return pixels_.data(); }
    const uint8_t* Pixels() const { return pixels_.data(); }

    PaletteColors ReadPalette() const { return palette_; }
    const PaletteColors& Palette() const { return palette_; }
    void WritePalette(const PaletteColors& entries) { palette_ = entries; }
    void CopyPaletteFrom(const TIndexedImage& source) { palette_ = source.palette_; }

    void FillWhite();
    // The index whose colour is nearest to white; the lowest such index wins a tie.
    uint8_t NearestWhiteIndex() const;
    // How many distinct palette indices the pixels use; one pass.
    uint32_t CountUsedIndices() const;

    bool CoreHeader = false;
    bool TopDown = false;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    // Written by the readers only; a picture made in memory is "exact, 0".
    ColorOrigin Origin;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t, UninitializedAllocator<uint8_t>> pixels_;
    PaletteColors palette_{};
};

}  // namespace quarvel
