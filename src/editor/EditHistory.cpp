/*
 * Writes a step's recorded tile contents into a picture and keeps the steps in one deque split at
 * position_, with undoable steps before it and redoable ones from it on. Add cuts off the redo
 * part, appends, then trims the front. bytes_ follows each push and pop, so the budget test needs
 * no recount.
 */
#include "editor/EditHistory.h"

#include <cstring>

namespace quarvel {

size_t EditStep::Bytes() const {
    return sizeof(EditStep) + Name.capacity() + Cells.capacity() * sizeof(uint32_t) +
           ContentBefore.capacity() * sizeof(uint32_t) + ContentAfter.capacity() * sizeof(uint32_t) +
           Pool.capacity();
}

void WriteStepCells(const EditStep& step, bool after, TIndexedImage& map) {
    const int32_t size = step.Before.TileSize;
    if (size <= 0 || step.MapTilesX <= 0)
        return;
    const size_t tileBytes = size_t(size) * size_t(size);
    const std::vector<uint32_t>& contents = after ? step.ContentAfter : step.ContentBefore;
    for (size_t i = 0; i < step.Cells.size(); ++i) {
        // At size 16 in a grid 100 wide, cell 235 has its corner at (560, 32).
        const int64_t left = int64_t(step.Cells[i] % uint32_t(step.MapTilesX)) * size;
        const int64_t top = int64_t(step.Cells[i] / uint32_t(step.MapTilesX)) * size;
        if (left + size > map.Width() || top + size > map.Height())
            continue;
        const uint8_t* tile = step.Pool.data() + size_t(contents[i]) * tileBytes;
        for (int32_t y = 0; y < size; ++y)
            std::memcpy(map.PixelRow(int32_t(top) + y) + left, tile + size_t(y) * size_t(size), size_t(size));
    }
}

void EditHistory::Clear() {
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
}

void EditHistory::DropRedo() {
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
}

void EditHistory::Add(EditStep step) {
    DropRedo();
    // Counted before the move below empties `step`.
    bytes_ += step.Bytes();
    steps_.push_back(std::move(step));
    ++position_;
    // position_ equals the deque's size here, so lowering both together ends at zero.
    while (bytes_ > maxBytes_ && !steps_.empty()) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --position_;
    }
}

}  // namespace quarvel
