#include "imaging/TrueColorIndexer.h"

#include "imaging/ConversionPalette.h"

#include <array>
#include <vector>

namespace quarvel {
namespace {

// A tiny open-addressing set of at most ConversionColorCount colours, each
// with the palette entry it was given.
class ColorEntries {
public:
    // The entry of `colour`, adding it if it is new; -1 once the set is full.
    int Find(uint32_t colour) {
        const uint32_t key = colour | OccupiedBit;
        size_t slot = (colour * 2654435761u) >> (32 - SlotBits);
        while (keys_[slot] != 0) {
            if (keys_[slot] == key)
                return entries_[slot];
            slot = (slot + 1) & (SlotCount - 1);
        }
        if (colours_.size() == size_t(ConversionColorCount))
            return -1;
        keys_[slot] = key;
        entries_[slot] = uint8_t(colours_.size());
        colours_.push_back(colour);
        return entries_[slot];
    }

    TPalette Palette() const {
        TPalette palette{};
        for (size_t i = 0; i < colours_.size(); ++i)
            palette[i] = TRgb{uint8_t(colours_[i] >> 16), uint8_t(colours_[i] >> 8), uint8_t(colours_[i])};
        return palette;
    }

private:
    static constexpr uint32_t OccupiedBit = 0x01000000;
    static constexpr int SlotBits = 10;  // four times the largest count keeps probe chains short
    static constexpr size_t SlotCount = size_t(1) << SlotBits;

    std::array<uint32_t, SlotCount> keys_{};
    std::array<uint8_t, SlotCount> entries_{};
    std::vector<uint32_t> colours_;
};

// Maps one row through the set; false when a colour does not fit any more.
bool IndexRowExactly(const uint32_t* colours, size_t width, ColorEntries& entries, uint8_t* indices) {
    uint32_t previous = 0;
    int previousEntry = -1;
    for (size_t x = 0; x < width; ++x) {
        if (previousEntry < 0 || colours[x] != previous) {
            previous = colours[x];
            previousEntry = entries.Find(previous);
            if (previousEntry < 0)
                return false;
        }
        indices[x] = uint8_t(previousEntry);
    }
    return true;
}

}  // namespace

void IndexTrueColor(const ColorRowSource& readRow, TIndexedImage& image) {
    const size_t width = size_t(image.Width());
    std::vector<uint32_t> colours(width);
    ColorEntries entries;
    bool exact = true;
    for (int32_t row = 0; row < image.Height() && exact; ++row) {
        readRow(row, colours.data());
        exact = IndexRowExactly(colours.data(), width, entries, image.PixelRow(row));
    }
    if (exact) {
        image.WritePalette(entries.Palette());
        return;
    }
    image.WritePalette(ConversionPalette());
    for (int32_t row = 0; row < image.Height(); ++row) {
        readRow(row, colours.data());
        MapToConversionPalette(colours.data(), width, image.PixelRow(row));
    }
}

}  // namespace quarvel
