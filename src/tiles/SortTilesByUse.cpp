#include "tiles/SortTilesByUse.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace quarvel {

namespace {

constexpr int WidestDigit = 11;

// Bits of the digit the radix sort uses: no wider than the keys, so that a
// map whose tiles are all used a few times needs only a small table of
// counters, and never wider than WidestDigit, so the table stays in cache.
int DigitBitsFor(uint32_t largestKey) {
    int bits = 1;
    while (bits < WidestDigit && (largestKey >> bits) != 0)
        ++bits;
    return bits;
}

// order[j] is the old number of the tile that becomes number j: descending
// use, equal uses in the order of their old numbers. A least-significant-digit
// radix sort on (largest use - use): each pass is stable, so ties keep the
// order of the old numbers, and the work is linear in TileCount.
std::vector<int32_t> OrderByUse(const std::vector<int32_t>& uses) {
    std::vector<int32_t> order(uses.size());
    std::iota(order.begin(), order.end(), 0);
    const uint32_t largest = uint32_t(*std::max_element(uses.begin(), uses.end()));
    const int digitBits = DigitBitsFor(largest);
    const size_t digitValues = size_t(1) << digitBits;
    std::vector<int32_t> sorted(order.size());
    std::vector<size_t> starts(digitValues);
    for (int shift = 0; shift < 32 && (largest >> shift) != 0; shift += digitBits) {
        const auto digit = [&](int32_t tile) {
            return ((largest - uint32_t(uses[size_t(tile)])) >> shift) & (digitValues - 1);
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

// Moves slot order[j] to slot j for every j, in place: each cycle of the
// permutation is walked once with one tile set aside, so every tile is copied
// once and no second store is needed.
void ReorderStore(std::vector<uint8_t>& store, size_t tileBytes, const std::vector<int32_t>& order) {
    if (tileBytes == 0 || store.size() < order.size() * tileBytes)
        return;
    const auto slot = [&](size_t tile) { return store.data() + tile * tileBytes; };
    std::vector<uint8_t> setAside(tileBytes);
    std::vector<uint8_t> placed(order.size(), 0);  // bytes: cheaper to test than bits
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] != 0 || size_t(order[start]) == start)
            continue;
        std::memcpy(setAside.data(), slot(start), tileBytes);
        size_t hole = start;
        while (size_t(order[hole]) != start) {
            std::memcpy(slot(hole), slot(size_t(order[hole])), tileBytes);
            placed[hole] = 1;
            hole = size_t(order[hole]);
        }
        std::memcpy(slot(hole), setAside.data(), tileBytes);
        placed[hole] = 1;
    }
}

}  // namespace

void SortTilesByUse(EditingState& state) {
    if (state.TileCount <= 1)
        return;
    const std::vector<int32_t> order = OrderByUse(CountTileUses(state));
    if (IsIdentity(order))
        return;
    RenumberGrid(state.TileMap, order);
    ReorderStore(state.Tiles, state.TileSize > 0 ? size_t(TileBytes(state)) : 0, order);
}

}  // namespace quarvel
