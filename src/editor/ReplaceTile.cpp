#include "editor/ReplaceTile.h"

#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "views/DrawMap.h"

#include <cstring>
#include <vector>

namespace quarvel {

namespace {

bool IsUsedTile(const TEditingState& state, int32_t tile) { return tile >= 0 && tile < state.TileCount; }

// Puts `to` into every cell of `from`. A number outside the used tiles names
// no tile (a selection left behind by a merge): spreading its slot over the
// map would corrupt it, so the grid is then left alone. Says whether the grid
// changed.
bool ReplaceInGrid(TEditingState& state, int32_t from, int32_t to) {
    if (!IsUsedTile(state, from) || !IsUsedTile(state, to) || from == to)
        return false;
    const uint16_t oldEntry = uint16_t(from);
    const uint16_t newEntry = uint16_t(to);
    for (uint16_t& entry : state.TileMap)
        if (entry == oldEntry)
            entry = newEntry;
    return true;
}

}  // namespace

void ReplaceTile(TEditingState& state, TIndexedImage& map, ReplaceDirection direction) {
    const bool bWithA = direction == ReplaceDirection::BWithA;
    const int32_t from = bWithA ? state.TileB : state.TileA;
    const int32_t to = bWithA ? state.TileA : state.TileB;

    const bool rewritten = ReplaceInGrid(state, from, to);
    const std::vector<uint8_t> survivor = CopyOfTileSlot(state, to);
    DrawMap(state, map, false, DisplayMode::None, DisplayMode::None);
    SliceMap(state, map);
    SortTilesByUse(state);

    // A grid left alone keeps its selections: looking the survivor up by its
    // bytes could land on an unrelated tile that happens to match a stale slot.
    const int32_t found = rewritten ? FindTileByPixels(state, survivor) : -1;
    if (found >= 0) {
        state.TileA = found;
        state.TileB = found;
    }
}

}  // namespace quarvel
