// The document's commands for the merge assistant and the palette window.

#include "editor/Document.h"

#include "tiles/MergeApply.h"
#include "views/DrawMap.h"

#include <algorithm>
#include <string>

namespace quarvel {

namespace {

constexpr size_t FirstReserved = 252;

// Where each tile of `state` is first used, row by row.
std::vector<CellPosition> FirstCellsOf(const TEditingState& state) {
    std::vector<CellPosition> first(size_t(std::max(state.TileCount, 0)), CellPosition{-1, -1});
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t tile = state.TileMap[cell];
        if (tile < first.size() && first[tile].Column < 0)
            first[tile] = CellPosition{int32_t(cell % size_t(state.MapTilesX)), int32_t(cell / size_t(state.MapTilesX))};
    }
    return first;
}

}  // namespace

TPalette Document::MapPalette() const {
    TPalette palette = pictures_.ImageMap.ReadPalette();
    if (HasMap())
        for (size_t i = 0; i < fileReserved_.size(); ++i)
            palette[FirstReserved + i] = fileReserved_[i];
    return palette;
}

TileCatalog Document::MakeCatalog() const { return MakeTileCatalog(state_, MapPalette()); }

TIndexedImage Document::PlainMapCopy() const {
    TIndexedImage copy = pictures_.ImageMap;
    DrawMap(state_, copy, false, settings_.ModeA, settings_.ModeB);
    copy.WritePalette(MapPalette());
    return copy;
}

std::optional<TRedrawResult> Document::SelectTiles(int32_t tileA, int32_t tileB) {
    FinishOpenStroke();
    const auto names = [this](int32_t tile) { return tile >= 0 && tile < state_.TileCount; };
    // Both sides at once, then one redraw: the sheet's select path for two.
    return SelectPair(names(tileA) ? tileA : state_.TileA, names(tileB) ? tileB : state_.TileB);
}

TRedrawResult Document::MergeTiles(int32_t from, int32_t to) {
    FinishOpenStroke();
    const std::vector<CellPosition> first = FirstCellsOf(state_);
    for (int32_t tile : {from, to})
        if (tile < 0 || size_t(tile) >= first.size())
            throw MergePlanError("There is no tile " + std::to_string(tile) + " to merge: the map has " +
                                 std::to_string(first.size()) + " tiles.");
    if (from == to)
        throw MergePlanError("Tile " + std::to_string(from) + " cannot be merged into itself.");
    // A plan of one step, so a single merge takes the same checked path as a whole plan.
    MergePlan plan;
    plan.TileSize = state_.TileSize;
    plan.TileCount = state_.TileCount;
    plan.Budget = plan.Reached = state_.TileCount - 1;
    MergeStep step;
    step.From = from;
    step.To = to;
    step.FromCell = first[size_t(from)];
    step.ToCell = first[size_t(to)];
    plan.Steps.push_back(step);
    const std::vector<CellChange> changes = PlanCellChanges(state_, plan);
    std::vector<uint16_t> grid = state_.TileMap;
    for (const CellChange& change : changes)
        grid[size_t(change.Cell)] = change.After;
    return RewriteGrid("Merge " + std::to_string(from) + " into " + std::to_string(to), grid, to);
}

TRedrawResult Document::ApplyPlan(const MergePlan& plan) {
    FinishOpenStroke();
    const std::vector<CellChange> changes = PlanCellChanges(state_, plan);
    if (plan.Steps.empty())
        return RedrawAll();
    std::vector<uint16_t> grid = state_.TileMap;
    for (const CellChange& change : changes)
        grid[size_t(change.Cell)] = change.After;
    const size_t merges = plan.Steps.size();
    return RewriteGrid("Apply plan (" + std::to_string(merges) + (merges == 1 ? " merge)" : " merges)"), grid,
                       plan.Steps.back().To);
}

void Document::SetPenColor(int32_t index) {
    if (index < 0 || index > 255)
        throw QuarvelError("Palette entry " + std::to_string(index) + " does not exist; entries run from 0 to 255.");
    state_.PenColor = index;
}

void Document::SetTileBudget(std::optional<int32_t> budget) { budget_ = budget; }

void Document::AddBudget(TStatusInfo& info) const {
    if (budget_)
        info.Info += " (budget " + std::to_string(*budget_) + ")";
}

TStatusInfo Document::CurrentInfo() const {
    TStatusInfo info = UpdateInfo(state_, pictures_.ImageMap, pictures_.Drawn.TileUses);
    AddBudget(info);
    return info;
}

}  // namespace quarvel
