#include "tiles/SortTilesByUse.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace quarvel {

namespace {

constexpr int DigitBits = 11;
constexpr size_t DigitValues = size_t(1) << DigitBits;

// order[j] is the old number of the tile that becomes number j: descending
// use, equal uses in the order of their old numbers. A least-significant-digit
// radix sort on (largest use - use): each pass is stable, so ties keep the
// order of the old numbers, and the work is linear in TileCount.
std::vector<int32_t> OrderByUse(const std::vector<int32_t>& uses) {
    std::vector<int32_t> order(uses.size());
    std::iota(order.begin(), order.end(), 0);
    const uint32_t largest = uint32_t(*std::max_element(uses.begin(), uses.end()));
    std::vector<int32_t> sorted(order.size());
    std::vector<size_t> starts(DigitValues);
    for (int shift = 0; shift < 32 && (largest >> shift) != 0; shift += DigitBits) {
        const auto digit = [&](int32_t tile) {
            return ((largest - uint32_t(uses[size_t(tile)])) >> shift) & (DigitValues - 1);
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (int32_t tile : order)
            ++starts[digit(tile)];
        size_t next = 0;
        for (size_t& start : starts)
            next += std::exchange(start, next);
        for (int32_t tile : order)
            sorted[starts[digit(tile)]++] = tile;
        order.swap(sorted);
    }
    return order;
}

bool IsIdentity(const std::vector<int32_t>& order) {
    for (size_t j = 0; j < order.size(); ++j)
        if (order[j] != int32_t(j))
            return false;
    return true;
}

void RenumberGrid(std::vector<uint16_t>& grid, const std::vector<int32_t>& order) {
    std::vector<uint16_t> newNumber(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        newNumber[size_t(order[j])] = uint16_t(j);
    for (uint16_t& entry : grid)
        if (entry < newNumber.size())
            entry = newNumber[entry];
}

void ReorderStore(std::vector<uint8_t>& store, size_t tileBytes, const std::vector<int32_t>& order) {
    const size_t usedBytes = order.size() * tileBytes;
    if (tileBytes == 0 || store.size() < usedBytes)
        return;
    const std::vector<uint8_t> used(store.begin(), store.begin() + std::ptrdiff_t(usedBytes));
    for (size_t j = 0; j < order.size(); ++j)
        std::memcpy(store.data() + j * tileBytes, used.data() + size_t(order[j]) * tileBytes, tileBytes);
}

}  // namespace

void SortTilesByUse(TEditingState& state) {
    if (state.TileCount <= 1)
        return;
    const std::vector<int32_t> order = OrderByUse(CountTileUses(state));
    if (IsIdentity(order))
        return;
    RenumberGrid(state.TileMap, order);
    ReorderStore(state.Tiles, state.TileSize > 0 ? size_t(TileBytes(state)) : 0, order);
}

}  // namespace quarvel
