#include "tiles/SliceMap.h"

#include "tiles/TileBand.h"

#include <algorithm>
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
// At most a quarter of the entries are used, so that most lookups end at the
// first entry they read. The table starts small, as clearing it is a cost
// every cut pays, and doubles as tiles arrive.
template <int32_t FixedSize>
class TileTable {
public:
    TileTable(size_t tileBytes, size_t expectedTiles) : tileBytes_(tileBytes) {
        entries_.assign(1024, 0);
        hashes_.reserve(expectedTiles);
    }

    // Starts loading the entry a later Find with this hash reads first.
    void PrefetchEntry(uint64_t hash) const { __builtin_prefetch(&entries_[Home(hash)]); }

    // Starts loading the stored tile a later Find with this hash will most
    // likely compare with.
    void PrefetchTile(uint64_t hash, const std::vector<uint8_t>& store) const {
        const uint64_t entry = entries_[Home(hash)];
        if (entry == 0 || size_t((entry & 0xffffffffu) - 1) * tileBytes_ >= store.size())
            return;
        const uint8_t* tile = store.data() + size_t((entry & 0xffffffffu) - 1) * tileBytes_;
        for (size_t offset = 0; offset < tileBytes_; offset += 64)
            __builtin_prefetch(tile + offset);
        __builtin_prefetch(tile + tileBytes_ - 1);
    }

    // The number of the stored tile equal to the band's cell in `column`, or
    // -1 after remembering where a new tile with this hash goes. `tileOf`
    // gives the bytes of a tile by its number.
    template <typename TileOf>
    int64_t Find(const TileBand<FixedSize>& band, size_t column, TileOf&& tileOf) {
        const uint64_t hash = band.Hash(column);
        const uint64_t tag = hash >> 32;
        size_t position = Home(hash);
        for (;;) {
            const uint64_t entry = entries_[position];
            if (entry == 0) {
                freePosition_ = position;
                return -1;
            }
            const int64_t number = int64_t(entry & 0xffffffffu) - 1;
            if ((entry >> 32) == tag && band.Equals(column, tileOf(number)))
                return number;
            position = (position + 1) & (entries_.size() - 1);
        }
    }

    // Records tile `number` at the position the last failed Find left.
    void Add(int64_t number, uint64_t hash) {
        entries_[freePosition_] = Entry(hash, number);
        hashes_.push_back(hash);
        if (hashes_.size() * 4 > entries_.size())
            Grow();
    }

private:
    size_t Home(uint64_t hash) const { return size_t(hash) & (entries_.size() - 1); }

    static uint64_t Entry(uint64_t hash, int64_t number) { return ((hash >> 32) << 32) | uint64_t(number + 1); }

    // The entries are rebuilt from the hashes, so the old ones go first: on a
    // map far over the limit the table is the largest thing beside the picture.
    void Grow() {
        const size_t size = entries_.size() * 2;
        std::vector<uint64_t>().swap(entries_);
        entries_.assign(size, 0);
        const size_t mask = entries_.size() - 1;
        for (size_t number = 0; number < hashes_.size(); ++number) {
            size_t position = size_t(hashes_[number]) & mask;
            while (entries_[position] != 0)
                position = (position + 1) & mask;
            entries_[position] = Entry(hashes_[number], int64_t(number));
        }
    }

    size_t tileBytes_;
    std::vector<uint64_t> entries_;
    std::vector<uint64_t> hashes_;
    size_t freePosition_ = 0;
};

// Room for one more tile at the end of the store, which holds only the tiles
// found so far: the free slots are cleared once, when the cut is complete.
uint8_t* NewSlot(SliceResult& result, size_t tileBytes) {
    const size_t used = result.Store.size();
    result.Store.resize(used + tileBytes);
    return result.Store.data() + used;
}

// How many cells ahead the table entry of a cell is fetched, and half of it
// how far ahead its stored tile is fetched (read from the entry fetched before),
// so that both are in the cache when the cell is looked up.
constexpr size_t FetchAhead = 16;

// Cuts the whole cells of `map` in row-major order, one row of cells at a
// time: hash the row, then look the cells up in order, fetching the table
// entries and the stored tiles a few cells ahead. The lookups stay in scan
// order, so the numbering is that of first appearance.
template <int32_t FixedSize>
void CutCells(const TIndexedImage& map, int32_t tileSize, SliceResult& result) {
    const size_t across = size_t(result.TilesX);
    const size_t cellCount = across * size_t(result.TilesY);
    // Enough for any map within the limit; a map beyond it still gets every
    // tile counted, the containers then simply grow.
    const size_t tilesAtMost = std::min<size_t>(cellCount, size_t(MaxDistinctTiles) + 1);

    TileBand<FixedSize> band(tileSize, result.TilesX);
    TileTable<FixedSize> table(band.TileBytes(), tilesAtMost);
    result.Grid.assign(cellCount, 0);
    // Reserved address space only; pages are touched as tiles are added.
    result.Store.reserve(size_t(CapacityFor(int64_t(tilesAtMost))) * band.TileBytes());

    // A map over the limit is only counted past it: the tiles found after the
    // limit keep their bytes in the picture, where each was first seen, so
    // counting costs the table rather than a second copy of the picture.
    std::vector<uint32_t> overflowCells;  // cells number at most 2^28 / 64
    std::vector<uint8_t> gathered(band.TileBytes());
    const auto tileOf = [&](int64_t number) -> const uint8_t* {
        if (number < MaxDistinctTiles)
            return result.Store.data() + size_t(number) * band.TileBytes();
        const size_t cell = overflowCells[size_t(number - MaxDistinctTiles)];
        const int32_t top = int32_t(cell / across) * tileSize;
        const size_t left = cell % across * size_t(tileSize);
        for (int32_t y = 0; y < tileSize; ++y)
            std::memcpy(gathered.data() + size_t(y) * size_t(tileSize), map.PixelRow(top + y) + left,
                        size_t(tileSize));
        return gathered.data();
    };

    uint16_t* grid = result.Grid.data();
    for (int32_t tileRow = 0; tileRow < result.TilesY; ++tileRow) {
        band.Load(map, tileRow);
        for (size_t column = 0; column < std::min(across, FetchAhead); ++column)
            table.PrefetchEntry(band.Hash(column));
        for (size_t column = 0; column < across; ++column) {
            if (column + FetchAhead < across)
                table.PrefetchEntry(band.Hash(column + FetchAhead));
            if (column + FetchAhead / 2 < across)
                table.PrefetchTile(band.Hash(column + FetchAhead / 2), result.Store);
            int64_t number = table.Find(band, column, tileOf);
            if (number < 0) {
                number = result.Count++;
                if (number < MaxDistinctTiles)
                    band.CopyTo(column, NewSlot(result, band.TileBytes()));
                else
                    overflowCells.push_back(uint32_t(size_t(tileRow) * across + column));
                table.Add(number, band.Hash(column));
            }
            *grid++ = uint16_t(number);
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

void SliceMap(EditingState& state, const TIndexedImage& map) {
    SliceResult result;
    CutPicture(map, state.TileSize, result);
    if (result.Count > MaxDistinctTiles)
        throw TileLimitError(result.Count, state.TileSize);

    // The store so far ends with the last tile found; the free slots after
    // it, up to the capacity, read as cleared tiles.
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
