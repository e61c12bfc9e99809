#include "tiles/SliceMap.h"

#include "tiles/TileCellBuffer.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace quarvel {

namespace {

constexpr int32_t StoreBlock = 1024;

std::string LimitMessage(int64_t distinctTiles, int32_t tileSize) {
    const std::string size = std::to_string(tileSize);
    return "The map has " + std::to_string(distinctTiles) + " distinct " + size + "x" + size +
           " tiles; at most " + std::to_string(MaxDistinctTiles) + " are possible.";
}

// The store grows in blocks of 1024 slots, right after it becomes full, so it
// always keeps at least one free slot.
int64_t CapacityFor(int64_t tileCount) { return StoreBlock * (tileCount / StoreBlock + 1); }

// What one cut of the picture produces; moved into the state only when the cut
// has succeeded, so a refused map leaves the state as it was.
struct SliceResult {
    int32_t TilesX = 0;
    int32_t TilesY = 0;
    std::vector<uint16_t> Grid;
    std::vector<uint8_t> Store;
    int64_t Count = 0;
};

// Open-addressing table from tile contents to tile numbers. Each entry packs
// the upper half of the tile's hash (a cheap first filter) with number + 1, so
// that zero marks an empty entry. The tile bytes themselves stay in the store.
class TileTable {
public:
    explicit TileTable(size_t tileBytes) : tileBytes_(tileBytes) { entries_.assign(4096, 0); }

    // The number of the stored tile equal to `cell`, or -1 after remembering
    // where a new tile with this hash would go.
    int64_t Find(const uint8_t* cell, uint64_t hash, const std::vector<uint8_t>& store) {
        const uint64_t tag = hash >> 32;
        size_t position = size_t(hash) & (entries_.size() - 1);
        for (;;) {
            const uint64_t entry = entries_[position];
            if (entry == 0) {
                freePosition_ = position;
                return -1;
            }
            const int64_t number = int64_t(entry & 0xffffffffu) - 1;
            if ((entry >> 32) == tag &&
                std::memcmp(store.data() + size_t(number) * tileBytes_, cell, tileBytes_) == 0)
                return number;
            position = (position + 1) & (entries_.size() - 1);
        }
    }

    // Records tile `number` at the position the last failed Find left.
    void Add(int64_t number, uint64_t hash) {
        entries_[freePosition_] = ((hash >> 32) << 32) | uint64_t(number + 1);
        hashes_.push_back(hash);
        if (hashes_.size() * 2 > entries_.size())
            Grow();
    }

private:
    void Grow() {
        std::vector<uint64_t> larger(entries_.size() * 2, 0);
        const size_t mask = larger.size() - 1;
        for (size_t number = 0; number < hashes_.size(); ++number) {
            size_t position = size_t(hashes_[number]) & mask;
            while (larger[position] != 0)
                position = (position + 1) & mask;
            larger[position] = ((hashes_[number] >> 32) << 32) | uint64_t(number + 1);
        }
        entries_.swap(larger);
    }

    size_t tileBytes_;
    std::vector<uint64_t> entries_;
    std::vector<uint64_t> hashes_;
    size_t freePosition_ = 0;
};

// Cuts the whole cells of `map` in row-major order. FixedSize is 8 or 16 for
// the two tile sizes the editor offers (so the compiler sees constant sizes)
// and 0 for any other size, read from `tileSize`.
template <int32_t FixedSize>
void CutCells(const TIndexedImage& map, int32_t tileSize, SliceResult& result) {
    const int32_t size = FixedSize != 0 ? FixedSize : tileSize;
    const size_t tileBytes = size_t(size) * size_t(size);
    const size_t cellCount = size_t(result.TilesX) * size_t(result.TilesY);

    TileCellBuffer cell(tileBytes);
    TileTable table(tileBytes);
    result.Grid.assign(cellCount, 0);
    result.Store.reserve(size_t(StoreBlock) * tileBytes);

    size_t cellIndex = 0;
    for (int32_t tileRow = 0; tileRow < result.TilesY; ++tileRow) {
        const uint8_t* band = map.PixelRow(tileRow * size);
        const size_t stride = size_t(map.Width());
        for (int32_t tileColumn = 0; tileColumn < result.TilesX; ++tileColumn, ++cellIndex) {
            cell.Gather<FixedSize>(band + size_t(tileColumn) * size_t(size), stride, size);
            const uint64_t hash = cell.Hash<FixedSize>();
            int64_t number = table.Find(cell.Bytes(), hash, result.Store);
            if (number < 0) {
                number = result.Count++;
                result.Store.insert(result.Store.end(), cell.Bytes(), cell.Bytes() + tileBytes);
                table.Add(number, hash);
            }
            result.Grid[cellIndex] = uint16_t(number);
        }
    }
}

void CutPicture(const TIndexedImage& map, int32_t tileSize, SliceResult& result) {
    if (tileSize <= 0)
        return;
    result.TilesX = map.Width() / tileSize;
    result.TilesY = map.Height() / tileSize;
    if (tileSize == 8)
        CutCells<8>(map, tileSize, result);
    else if (tileSize == 16)
        CutCells<16>(map, tileSize, result);
    else
        CutCells<0>(map, tileSize, result);
}

}  // namespace

TileLimitError::TileLimitError(int64_t distinctTiles, int32_t tileSize)
    : QuarvelError(LimitMessage(distinctTiles, tileSize)), distinct_(distinctTiles) {}

void SliceMap(TEditingState& state, const TIndexedImage& map) {
    SliceResult result;
    CutPicture(map, state.TileSize, result);
    if (result.Count > MaxDistinctTiles)
        throw TileLimitError(result.Count, state.TileSize);

    // Free slots read as cleared tiles, the whole store long, not only its
    // first block.
    const int64_t capacity = CapacityFor(result.Count);
    const size_t tileBytes = state.TileSize > 0 ? size_t(TileBytes(state)) : 0;
    result.Store.resize(size_t(capacity) * tileBytes, 0);

    state.MapTilesX = result.TilesX;
    state.MapTilesY = result.TilesY;
    state.TileMap = std::move(result.Grid);
    state.Tiles = std::move(result.Store);
    state.TileCount = int32_t(result.Count);
    state.TileCapacity = int32_t(capacity);
}

}  // namespace quarvel
