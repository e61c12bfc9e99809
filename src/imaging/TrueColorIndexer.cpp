#include "imaging/TrueColorIndexer.h"

#include "imaging/ConversionPalette.h"
#include "imaging/Oklab.h"
#include "imaging/QuarvelError.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace quarvel {
namespace {

Rgb Unpack(uint32_t color) { return Rgb{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)}; }

// A tiny open-addressing set of at most ConversionColorCount colours, each
// with the palette entry it was given.
class ExactEntries {
public:
    // The entry of `color`, adding it if it is new; -1 once the set is full.
    int Find(uint32_t color) {
        const uint32_t key = color | OccupiedBit;
        size_t slot = (color * 2654435761u) >> (32 - SlotBits);
        while (keys_[slot] != 0) {
            if (keys_[slot] == key)
                return entries_[slot];
            slot = (slot + 1) & (SlotCount - 1);
        }
        if (colors_.size() == size_t(ConversionColorCount))
            return -1;
        keys_[slot] = key;
        entries_[slot] = uint8_t(colors_.size());
        colors_.push_back(color);
        return entries_[slot];
    }

    size_t Count() const { return colors_.size(); }

    PaletteColors Palette() const {
        PaletteColors palette{};
        for (size_t i = 0; i < colors_.size(); ++i)
            palette[i] = Unpack(colors_[i]);
        return palette;
    }

private:
    static constexpr uint32_t OccupiedBit = 0x01000000;
    static constexpr int SlotBits = 10;  // four times the largest count keeps probe chains short
    static constexpr size_t SlotCount = size_t(1) << SlotBits;

    std::array<uint32_t, SlotCount> keys_{};
    std::array<uint8_t, SlotCount> entries_{};
    std::vector<uint32_t> colors_;
};

// Maps one row through the set; false when a colour does not fit any more.
bool IndexRowExactly(const uint32_t* colors, size_t width, ExactEntries& entries, uint8_t* indices) {
    uint32_t previous = 0;
    int previousEntry = -1;
    for (size_t x = 0; x < width; ++x) {
        if (previousEntry < 0 || colors[x] != previous) {
            previous = colors[x];
            previousEntry = entries.Find(previous);
            if (previousEntry < 0)
                return false;
        }
        indices[x] = uint8_t(previousEntry);
    }
    return true;
}

// One bit for each of the 2^24 colours (2 MiB): counts distinct colours
// where no table holds them all.
class SeenColors {
public:
    void Add(uint32_t color) {
        color &= 0x00FFFFFF;
        uint64_t& word = words_[color >> 6];
        const uint64_t bit = uint64_t(1) << (color & 63);
        count_ += (word & bit) == 0;
        word |= bit;
    }
    uint32_t Count() const { return count_; }

private:
    std::vector<uint64_t> words_ = std::vector<uint64_t>(size_t(1) << 18);
    uint32_t count_ = 0;
};

// Every distinct colour of a picture with its pixel count (later its palette
// entry), in a growing open-addressing table. Past MaxSlots / 2 colours the
// table is rebuilt keyed by 6 bits per channel (at most 2^18 keys), which
// bounds it, and SeenColors keeps the count of source colours exact.
class ColorHistogram {
public:
    void Add(uint32_t color, uint32_t count) {
        if (seen_)
            seen_->Add(color);
        const uint32_t key = Key(color);
        Slot* slot = &Find(key);
        if (slot->Key == 0) {
            slot->Key = key | OccupiedBit;
            if (++used_ * 2 > slots_.size()) {
                Grow();
                slot = &Find(key);
            }
        }
        slot->Value += count;
    }

    uint32_t SourceColors() const { return seen_ ? seen_->Count() : uint32_t(used_); }

    // Calls visit(colour, value&) for every entry; the value may be replaced.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (Slot& slot : slots_)
            if (slot.Key != 0)
                visit(slot.Key & ColorMask, slot.Value);
    }

    // The value stored for a colour that was added.
    uint32_t ValueOf(uint32_t color) { return Find(Key(color)).Value; }

private:
    struct Slot {
        uint32_t Key = 0;
        uint32_t Value = 0;
    };
    static constexpr uint32_t OccupiedBit = 0x01000000;
    static constexpr uint32_t ColorMask = 0x00FFFFFF;
    static constexpr size_t MaxSlots = size_t(1) << 21;  // 16 MiB of slots

    // A coarse key stands for the middle of its cell of 4 x 4 x 4 colours.
    uint32_t Key(uint32_t color) const { return seen_ ? (color & 0x00FCFCFC) | 0x020202 : color & ColorMask; }

    Slot& Find(uint32_t key) {
        const size_t mask = slots_.size() - 1;
        size_t at = size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots_[at].Key != 0 && (slots_[at].Key & ColorMask) != key)
            at = (at + 1) & mask;
        return slots_[at];
    }

    void Grow() {
        if (seen_ || slots_.size() * 2 <= MaxSlots) {
            Rehash(slots_.size() * 2);
            return;
        }
        seen_ = std::make_unique<SeenColors>();
        for (const Slot& slot : slots_)
            if (slot.Key != 0)
                seen_->Add(slot.Key);
        Rehash(size_t(1) << 19);
    }

    // Moves every entry into a table of `count` slots under the current keys.
    void Rehash(size_t count) {
        std::vector<Slot> old(count);
        old.swap(slots_);
        shift_ = 64;
        for (size_t size = count; size > 1; size >>= 1)
            --shift_;
        used_ = 0;
        for (const Slot& slot : old)
            if (slot.Key != 0) {
                const uint32_t key = Key(slot.Key & ColorMask);
                Slot& moved = Find(key);
                if (moved.Key == 0) {
                    moved.Key = key | OccupiedBit;
                    ++used_;
                }
                moved.Value += slot.Value;
            }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(size_t(1) << 12);
    int shift_ = 64 - 12;
    size_t used_ = 0;
    std::unique_ptr<SeenColors> seen_;
};

// Reads every row once into the histogram, a run of one colour at a time.
void CountColors(const ColorRowSource& readRow, const TIndexedImage& image, std::vector<uint32_t>& colors,
                 ColorHistogram& histogram) {
    const size_t width = size_t(image.Width());
    for (int32_t row = 0; row < image.Height(); ++row) {
        readRow(row, colors.data());
        size_t start = 0;
        for (size_t x = 1; x <= width; ++x)
            if (x == width || colors[x] != colors[start]) {
                histogram.Add(colors[start], uint32_t(x - start));
                start = x;
            }
    }
}

struct LiqAttrFree {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct LiqHistogramFree {
    void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct LiqResultFree {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The palette libimagequant makes for the histogram; its size is the number
// of colours it chose (at most ConversionColorCount).
std::vector<Rgb> QuantizedPalette(ColorHistogram& histogram) {
    std::unique_ptr<liq_attr, LiqAttrFree> attr(liq_attr_create());
    if (!attr)
        throw std::bad_alloc();
    liq_set_max_colors(attr.get(), ConversionColorCount);
    std::unique_ptr<liq_histogram, LiqHistogramFree> liqHistogram(liq_histogram_create(attr.get()));
    if (!liqHistogram)
        throw std::bad_alloc();
    std::vector<liq_histogram_entry> entries;
    histogram.ForEach([&entries](uint32_t color, uint32_t& count) {
        const Rgb rgb = Unpack(color);
        entries.push_back(liq_histogram_entry{liq_color{rgb.Red, rgb.Green, rgb.Blue, 255}, count});
    });
    if (liq_histogram_add_colors(liqHistogram.get(), attr.get(), entries.data(), int(entries.size()), 0) != LIQ_OK)
        throw std::bad_alloc();
    liq_result* raw = nullptr;
    if (liq_histogram_quantize(liqHistogram.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr)
        throw std::bad_alloc();
    std::unique_ptr<liq_result, LiqResultFree> result(raw);
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<Rgb> colors;
    for (unsigned i = 0; i < palette->count && i < unsigned(ConversionColorCount); ++i)
        colors.push_back(Rgb{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return colors;
}

// The entry of `palette` nearest to `color` in OKLab; the lowest wins a tie.
uint32_t NearestEntry(const OklabColor& color, const std::vector<OklabColor>& palette) {
    uint32_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const double distance = SquaredDistance(color, palette[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = uint32_t(i);
        }
    }
    return best;
}

void Quantize(const ColorRowSource& readRow, TIndexedImage& image) {
    const size_t width = size_t(image.Width());
    std::vector<uint32_t> colors(width);
    ColorHistogram histogram;
    CountColors(readRow, image, colors, histogram);

    const std::vector<Rgb> chosen = QuantizedPalette(histogram);
    std::vector<OklabColor> lab;
    lab.reserve(chosen.size());
    for (const Rgb& color : chosen)
        lab.push_back(ToOklab(color));
    // Each table entry's count gives way to its palette entry.
    histogram.ForEach([&lab](uint32_t color, uint32_t& value) { value = NearestEntry(ToOklab(Unpack(color)), lab); });

    PaletteColors palette{};
    std::copy(chosen.begin(), chosen.end(), palette.begin());
    image.WritePalette(palette);
    for (int32_t row = 0; row < image.Height(); ++row) {
        readRow(row, colors.data());
        uint8_t* indices = image.PixelRow(row);
        uint32_t previous = 0;
        uint8_t entry = 0;
        for (size_t x = 0; x < width; ++x) {
            if (x == 0 || colors[x] != previous) {
                previous = colors[x];
                entry = uint8_t(histogram.ValueOf(previous));
            }
            indices[x] = entry;
        }
    }
    image.Origin = ColorOrigin{ColorMethod::Quantized, histogram.SourceColors()};
}

// The fixed palette needs no table but the count of distinct colours.
void MapToFixedPalette(const ColorRowSource& readRow, TIndexedImage& image) {
    const size_t width = size_t(image.Width());
    std::vector<uint32_t> colors(width);
    SeenColors seen;
    image.WritePalette(ConversionPalette());
    for (int32_t row = 0; row < image.Height(); ++row) {
        readRow(row, colors.data());
        for (size_t x = 0; x < width; ++x)
            seen.Add(colors[x]);
        MapToConversionPalette(colors.data(), width, image.PixelRow(row));
    }
    image.Origin = ColorOrigin{ColorMethod::Fixed, seen.Count()};
}

}  // namespace

void IndexTrueColor(const ColorRowSource& readRow, TIndexedImage& image, ColorReduction reduction) {
    const size_t width = size_t(image.Width());
    std::vector<uint32_t> colors(width);
    ExactEntries entries;
    bool exact = true;
    for (int32_t row = 0; row < image.Height() && exact; ++row) {
        readRow(row, colors.data());
        exact = IndexRowExactly(colors.data(), width, entries, image.PixelRow(row));
    }
    if (exact) {
        image.WritePalette(entries.Palette());
        image.Origin = ColorOrigin{ColorMethod::Exact, uint32_t(entries.Count())};
        return;
    }
    if (reduction == ColorReduction::Fixed)
        MapToFixedPalette(readRow, image);
    else
        Quantize(readRow, image);
}

}  // namespace quarvel
