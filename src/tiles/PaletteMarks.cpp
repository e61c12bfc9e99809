/*
 * Marks the palette entries that the tile bytes show, then counts the used entries of each colour
 * so that a second pass can flag those that share one.
 */
#include "tiles/PaletteMarks.h"

#include <map>

namespace quarvel {

PaletteEntryMarks MarkPaletteEntries(const PaletteColors& palette, const uint8_t* tiles, int32_t count, int32_t area) {
    PaletteEntryMarks marks;
    // A count or area of zero or less reads no bytes and leaves every mark clear.
    const size_t bytes = count > 0 && area > 0 ? size_t(count) * size_t(area) : 0;
    for (size_t i = 0; i < bytes; ++i)
        marks.Used[tiles[i]] = true;
    std::map<uint32_t, int> usedWith;
    const auto key = [&palette](size_t i) {
        return uint32_t(palette[i].Red) << 16 | uint32_t(palette[i].Green) << 8 | palette[i].Blue;
    };
    for (size_t i = 0; i < palette.size(); ++i)
        if (marks.Used[i])
            ++usedWith[key(i)];
    for (size_t i = 0; i < palette.size(); ++i)
        marks.Duplicate[i] = marks.Used[i] && usedWith[key(i)] > 1;
    return marks;
}

}  // namespace quarvel
