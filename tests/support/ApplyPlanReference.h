#pragma once

// A merge plan applied straight to an editing state and its plain map
// picture, without a document: for tests and figures that look only at the
// merged picture. The editor applies plans through Document::ApplyPlan.

#include "imaging/TIndexedImage.h"
#include "tiles/CutMap.h"
#include "tiles/MergeApply.h"
#include "tiles/MergePlan.h"
#include "tiles/EditingState.h"

#include <cstring>
#include <vector>

namespace quarvel::reference {

// Checks the plan (PlanCellChanges, which throws before anything changes),
// puts each step's survivor into its cells in the grid and the picture, cuts
// as the editor does and selects the last survivor on both sides.
inline void ApplyMergePlan(EditingState& state, TIndexedImage& map, const MergePlan& plan) {
    const std::vector<CellChange> changes = PlanCellChanges(state, plan);
    if (plan.Steps.empty())
        return;
    const int32_t size = state.TileSize;
    const std::vector<uint8_t> survivor = CopyOfTileSlot(state, plan.Steps.back().To);
    for (const CellChange& change : changes) {
        state.TileMap[size_t(change.Cell)] = change.After;
        const uint8_t* tile = TileSlot(state, change.After);
        const int32_t column = change.Cell % state.MapTilesX;
        const int32_t row = change.Cell / state.MapTilesX;
        for (int32_t y = 0; y < size; ++y)
            std::memcpy(map.PixelRow(row * size + y) + size_t(column) * size_t(size), tile + size_t(y) * size_t(size),
                        size_t(size));
    }
    AdoptCut(state, CutMap(map, size));
    const int32_t found = FindTileByPixels(state, survivor);
    if (found >= 0) {
        state.TileA = found;
        state.TileB = found;
    }
}

}  // namespace quarvel::reference
