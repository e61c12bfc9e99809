/*
 * Builds the status strings and the map view's size. Both UpdateInfo overloads settle which two
 * tile numbers to show, obtain their use counts and pass them to InfoFrom, which does the
 * formatting. They differ in where the counts come from: one scans the grid, the other reads a
 * ready table and falls back on the scan. The note functions depend on their arguments alone.
 */
#include "views/StatusInfo.h"

#include <algorithm>
#include <string>

namespace quarvel {

namespace {

// 2057 as "2,057".
std::string WithThousands(uint32_t value) {
    std::string digits = std::to_string(value);
    // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

std::string ColorReductionNote(const ColorOrigin& origin, uint32_t shownColors) {
    if (origin.Method == ColorMethod::Exact)
        return "";
    return "Reduced " + WithThousands(origin.SourceColors) + " colours to " + WithThousands(shownColors);
}

std::string CountNotes(std::optional<int32_t> withFlips, std::optional<int32_t> budget) {
    std::string notes;
    if (withFlips)
        notes = "(" + std::to_string(*withFlips) + " with flips)";
    // The space goes in only between two notes, as in "(300 with flips) (budget 256)".
    if (budget)
        notes += (notes.empty() ? "" : " ") + ("(budget " + std::to_string(*budget) + ")");
    return notes;
}

namespace {

struct SelectionUses {
    int32_t A = 0;
    int32_t B = 0;
};

// One pass over the grid for just the two numbers the texts show. A number at
// or above TileCount has no tile and so no uses.
SelectionUses CountSelectionUses(const EditingState& state, int32_t a, int32_t b) {
    SelectionUses uses;
    const bool countA = a >= 0 && a < state.TileCount;
    const bool countB = b >= 0 && b < state.TileCount;
    if (!countA && !countB)
        return uses;
    // The smaller size bounds the scan, so a grid vector shorter than its stated dimensions is not
    // overrun.
    const size_t cells = std::min(state.TileMap.size(), size_t(int64_t(state.MapTilesX) * state.MapTilesY));
    const uint16_t* grid = state.TileMap.data();
    // Grid entries are unsigned 16-bit, so none equals -1 and an uncounted side stays at 0.
    const int32_t markA = countA ? a : -1;
    const int32_t markB = countB ? b : -1;
    for (size_t i = 0; i < cells; ++i) {
        uses.A += grid[i] == markA;
        uses.B += grid[i] == markB;
    }
    return uses;
}

std::string SelectionText(int32_t tile, int32_t uses) {
    return "Id:" + std::to_string(tile) + " (" + std::to_string(uses) + " entries)";
}

}  // namespace

namespace {

StatusInfo InfoFrom(const EditingState& state, const TIndexedImage& map, int32_t mapZoom, int32_t a, int32_t b,
                    const SelectionUses& uses) {
    StatusInfo info;
    info.Info = std::to_string(state.TileCount) + " tiles";
    info.InfoTileA = SelectionText(a, uses.A);
    info.InfoTileB = SelectionText(b, uses.B);
    info.MapViewWidth = map.Width() * mapZoom;
    info.MapViewHeight = map.Height() * mapZoom;
    return info;
}

}  // namespace

StatusInfo UpdateInfo(const EditingState& state, const TIndexedImage& map, int32_t mapZoom) {
    // Without tiles both texts read "Id:0 (0 entries)", whatever the selections hold.
    const bool empty = state.TileCount <= 0;
    const int32_t a = empty ? 0 : state.TileA;
    const int32_t b = empty ? 0 : state.TileB;
    return InfoFrom(state, map, mapZoom, a, b, CountSelectionUses(state, a, b));
}

StatusInfo UpdateInfo(const EditingState& state, const TIndexedImage& map, int32_t mapZoom,
                      const std::vector<int32_t>& uses) {
    // The table is indexed by tile number, so it needs exactly one entry per tile; a negative
    // count is taken as 0.
    if (uses.size() != size_t(std::max(state.TileCount, 0)))
        return UpdateInfo(state, map, mapZoom);
    const bool empty = state.TileCount <= 0;
    const int32_t a = empty ? 0 : state.TileA;
    const int32_t b = empty ? 0 : state.TileB;
    // A selection outside the tiles gives 0, as the grid scan does.
    auto usesOf = [&](int32_t tile) { return tile >= 0 && tile < state.TileCount ? uses[size_t(tile)] : 0; };
    return InfoFrom(state, map, mapZoom, a, b, SelectionUses{usesOf(a), usesOf(b)});
}

}  // namespace quarvel
