#pragma once

#include "imaging/TIndexedImage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace quarvel {

// The selections and the tile size a step leaves behind or finds.
struct StepSelection {
    int32_t TileSize = 16;
    int32_t TileA = 0;
    int32_t TileB = 0;

    bool operator==(const StepSelection& other) const {
        return TileSize == other.TileSize && TileA == other.TileA && TileB == other.TileB;
    }
};

// One undoable change, named for the menu ("Replace 17 by 4"). Every change to
// the picture is a set of whole cells whose pixels went from one content to
// another: a replacement, a paint stroke, a merge or a whole plan of merges
// are all this one kind. Cells are numbered in a grid MapTilesX cells wide at
// TileSize; the contents live once each in Pool, so a stroke on a tile used in
// 235 cells keeps two tiles and 235 cell numbers, not the map. A step with no
// cells changes only the tile size and selections.
struct EditStep {
    std::string Name;
    StepSelection Before;
    StepSelection After;
    int32_t MapTilesX = 0;
    std::vector<uint32_t> Cells;
    std::vector<uint32_t> ContentBefore;  // per cell, a tile number of Pool
    std::vector<uint32_t> ContentAfter;
    std::vector<uint8_t> Pool;            // tiles of TileSize * TileSize bytes
    // Which state of the picture the step goes from and to, so that the window
    // can tell whether what it shows has been exported.
    uint64_t PictureBefore = 0;
    uint64_t PictureAfter = 0;

    bool ChangesPicture() const { return !Cells.empty(); }
    // What the step holds on to, counted by capacity.
    size_t Bytes() const;
};

// Writes the contents of a step's cells (those after it when `after`, else
// those before) into `map`. Cells that do not fit the picture are skipped.
void WriteStepCells(const EditStep& step, bool after, TIndexedImage& map);

// Steps that can be undone and redone, oldest first, within a memory budget:
// when the steps hold more than MaxBytes together, the oldest are dropped
// first. Adding a step drops whatever could have been redone.
class EditHistory {
public:
    static constexpr size_t DefaultMaxBytes = size_t(256) << 20;

    explicit EditHistory(size_t maxBytes = DefaultMaxBytes) : maxBytes_(maxBytes) {}

    void Clear();
    // Keeps `step` as the newest undoable step, then drops the oldest steps
    // until the budget holds. The budget is never exceeded: a single step
    // larger than all of it cannot be undone and is not kept.
    void Add(EditStep step);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }
    // The step the next undo or redo takes back or makes again. Only valid
    // when CanUndo or CanRedo says so.
    const EditStep& NextUndo() const { return steps_[position_ - 1]; }
    const EditStep& NextRedo() const { return steps_[position_]; }
    // Moves over the step after it has been undone or redone.
    void StepBack() { --position_; }
    void StepForward() { ++position_; }

    size_t UndoCount() const { return position_; }
    size_t RedoCount() const { return steps_.size() - position_; }
    size_t Bytes() const { return bytes_; }
    size_t MaxBytes() const { return maxBytes_; }

private:
    void DropRedo();

    std::deque<EditStep> steps_;
    size_t position_ = 0;  // steps before it can be undone, from it on redone
    size_t bytes_ = 0;
    size_t maxBytes_;
};

}  // namespace quarvel
