/*
 * Turns a merge plan into the list of cells it would rewrite, or throws MergePlanError when the
 * plan does not fit the map. PlanCellChanges checks the tile size, then works on tile numbers
 * itself or hands a plan with flips to FlipPlanCellChanges, which works on flip classes. Both
 * enter all steps in a target table, then check the survivors against the finished table, and only
 * then scan the grid.
 */
#include "tiles/MergeApply.h"

#include "tiles/FlipClasses.h"

#include <string>

namespace quarvel {
namespace {

std::string CellText(const CellPosition& cell) {
    return "(" + std::to_string(cell.Column) + ", " + std::to_string(cell.Row) + ")";
}

std::string StepText(size_t index) { return "Step " + std::to_string(index + 1) + " of the plan"; }

// The first cell serves as a fingerprint, as a number can be in range and still mean another tile
// in another map. The range test has to come first, since the second one indexes `first` by the
// tile.
void CheckTile(const std::vector<CellPosition>& first, size_t step, const char* role, int32_t tile,
               const CellPosition& cell) {
    if (tile < 0 || size_t(tile) >= first.size())
        throw MergePlanError(StepText(step) + " names tile " + std::to_string(tile) + " as its " + role +
                             ", but the map has only " + std::to_string(first.size()) + " tiles.");
    if (!(first[size_t(tile)] == cell))
        throw MergePlanError(StepText(step) + " expects tile " + std::to_string(tile) + " first at cell " +
                             CellText(cell) + ", but in this map it is first at " + CellText(first[size_t(tile)]) +
                             ": the plan was made for another map.");
}

std::vector<CellChange> FlipPlanCellChanges(const EditingState& state, const MergePlan& plan,
                                            const std::vector<CellPosition>& first) {
    const FlipClasses classes = FindFlipClasses(state);
    const auto classOf = [&](int32_t tile) { return classes.ClassOf[size_t(tile)]; };
    // Per class: the survivor and how the class's representative draws it.
    std::vector<int32_t> target(size_t(classes.Count), -1);
    std::vector<Orientation> how(size_t(classes.Count), Orientation::AsIs);
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const MergeStep& step = plan.Steps[i];
        CheckTile(first, i, "merged tile", step.From, step.FromCell);
        CheckTile(first, i, "survivor", step.To, step.ToCell);
        const int32_t from = classOf(step.From);
        if (from == classOf(step.To))
            throw MergePlanError(StepText(i) + " merges tile " + std::to_string(step.From) + " into tile " +
                                 std::to_string(step.To) + ", a flip of itself.");
        // A target of -1 means the class is not merged yet, so two steps that name different flips
        // of one tile collide here.
        if (target[size_t(from)] >= 0)
            throw MergePlanError(StepText(i) + " merges the flips of tile " + std::to_string(step.From) +
                                 " a second time.");
        target[size_t(from)] = step.To;
        // From is its representative drawn in f, and f undoes itself, so the representative
        // becomes To drawn in f composed with Flip. With f Horizontal (1) and Flip Vertical (2)
        // that is Both (3).
        how[size_t(from)] = Compose(classes.FromRepresentative[size_t(step.From)], step.Flip);
    }
    // Needs the whole table: with 3 into 1 followed by 1 into 0, the clash shows only once the
    // second step is entered. Past this check a target is final, so no chain has to be followed.
    for (size_t i = 0; i < plan.Steps.size(); ++i)
        if (target[size_t(classOf(plan.Steps[i].To))] >= 0)
            throw MergePlanError(StepText(i) + " merges into tile " + std::to_string(plan.Steps[i].To) +
                                 ", whose flips the plan merges away itself.");
    std::vector<CellChange> changes;
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t before = state.TileMap[cell];
        if (before >= first.size() || target[size_t(classOf(before))] < 0)
            continue;
        const int32_t c = classOf(before);
        // After is the step's own To, not its class representative. In the example above a cell
        // showing From gets 1 xor 3 = 2, the step's Vertical, and one showing the representative
        // gets Both.
        changes.push_back({int32_t(cell), before, uint16_t(target[size_t(c)]),
                           Compose(classes.FromRepresentative[before], how[size_t(c)])});
    }
    return changes;
}

}  // namespace

std::vector<CellChange> PlanCellChanges(const EditingState& state, const MergePlan& plan) {
    if (plan.TileSize != state.TileSize)
        throw MergePlanError("The plan is for " + std::to_string(plan.TileSize) + "x" +
                             std::to_string(plan.TileSize) + " tiles, but the map is cut into " +
                             std::to_string(state.TileSize) + "x" + std::to_string(state.TileSize) + " tiles.");
    const std::vector<CellPosition> first = FirstCells(state);
    if (plan.Flips)
        return FlipPlanCellChanges(state, plan, first);
    // Each tile starts as its own target, so one that no step merges yields no change in the scan
    // below.
    std::vector<int32_t> target(first.size());
    for (size_t t = 0; t < target.size(); ++t)
        target[t] = int32_t(t);
    std::vector<bool> merged(first.size(), false);
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const MergeStep& step = plan.Steps[i];
        CheckTile(first, i, "merged tile", step.From, step.FromCell);
        CheckTile(first, i, "survivor", step.To, step.ToCell);
        if (step.From == step.To)
            throw MergePlanError(StepText(i) + " merges tile " + std::to_string(step.From) + " into itself.");
        if (merged[size_t(step.From)])
            throw MergePlanError(StepText(i) + " merges tile " + std::to_string(step.From) + " a second time.");
        merged[size_t(step.From)] = true;
        target[size_t(step.From)] = step.To;
    }
    for (size_t i = 0; i < plan.Steps.size(); ++i)
        if (merged[size_t(plan.Steps[i].To)])
            throw MergePlanError(StepText(i) + " merges into tile " + std::to_string(plan.Steps[i].To) +
                                 ", which the plan merges away itself.");
    std::vector<CellChange> changes;
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t before = state.TileMap[cell];
        // Merging 5 into 2 on a grid of 5, 2, 5 lists cells 0 and 2; Flip keeps its default AsIs.
        if (before < target.size() && target[before] != before)
            changes.push_back({int32_t(cell), before, uint16_t(target[before])});
    }
    return changes;
}

}  // namespace quarvel
