/*
 * Finds tiles that are mirror images of one another and rewrites a map to hold one tile for such a
 * group. FindFlipClasses indexes the stored tiles by their bytes, then has OrientTile draw each
 * tile's three flips and looks those up in the index. MapOfFlipClasses uses the resulting tables
 * to copy the representatives into a new store and renumber the cells, so it must be given the
 * classes of that same state.
 */
#include "tiles/FlipClasses.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace quarvel {

const char* OrientationName(Orientation orientation) {
    switch (orientation) {
    case Orientation::AsIs: return "none";
    case Orientation::Horizontal: return "horizontal";
    case Orientation::Vertical: return "vertical";
    case Orientation::Both: return "both";
    }
    return "";
}

// Compares against OrientationName itself, so the spellings live in one place; the match is exact,
// and an unknown name gives nullopt.
std::optional<Orientation> OrientationFromName(const std::string& name) {
    for (Orientation o : {Orientation::AsIs, Orientation::Horizontal, Orientation::Vertical, Orientation::Both})
        if (name == OrientationName(o))
            return o;
    return std::nullopt;
}

void OrientTile(const uint8_t* tile, int32_t size, Orientation orientation, uint8_t* out) {
    const bool mirrorX = (uint8_t(orientation) & 1) != 0;
    const bool mirrorY = (uint8_t(orientation) & 2) != 0;
    for (int32_t y = 0; y < size; ++y) {
        // Mirroring top-bottom only changes which source row is read: with size 8, output row 0
        // comes from row 7.
        const uint8_t* from = tile + size_t(mirrorY ? size - 1 - y : y) * size_t(size);
        uint8_t* to = out + size_t(y) * size_t(size);
        if (!mirrorX) {
            std::memcpy(to, from, size_t(size));
            continue;
        }
        for (int32_t x = 0; x < size; ++x)
            to[x] = from[size - 1 - x];
    }
}

FlipClasses FindFlipClasses(const EditingState& state, const ProgressHook& progress) {
    FlipClasses classes;
    const size_t bytes = size_t(TileBytes(state));
    const size_t count = size_t(std::max(state.TileCount, 0));
    classes.ClassOf.assign(count, 0);
    classes.FromRepresentative.assign(count, Orientation::AsIs);
    // A tile is looked at four times: once stored, then three flips; the hook
    // is asked about every megabyte.
    ProgressTicker ticker(progress, 4.0 * double(count), long(1) << 20);
    std::unordered_map<std::string, int32_t> byContent;
    byContent.reserve(count);
    for (int32_t t = 0; t < int32_t(count); ++t) {
        ticker.Tick(double(t), long(bytes));
        // emplace leaves an existing entry alone, so a content stored twice keeps its lowest tile
        // number.
        byContent.emplace(std::string(reinterpret_cast<const char*>(TileSlot(state, t)), bytes), t);
    }

    std::string mirrored(bytes, '\0');
    for (int32_t t = 0; t < int32_t(count); ++t) {
        ticker.Tick(double(count) + 3.0 * t, 3 * long(bytes));
        // The lowest tile any flip of t gives is its class's representative,
        // already numbered since it comes first.
        int32_t lowest = t;
        Orientation how = Orientation::AsIs;
        for (Orientation flip : {Orientation::Horizontal, Orientation::Vertical, Orientation::Both}) {
            OrientTile(TileSlot(state, t), state.TileSize, flip, reinterpret_cast<uint8_t*>(&mirrored[0]));
            const auto found = byContent.find(mirrored);
            if (found != byContent.end() && found->second < lowest) {
                lowest = found->second;
                // A flip is its own inverse, so the one that turns t into the lower tile also
                // draws t from that tile.
                how = flip;
            }
        }
        // If tile 2 is tile 0 mirrored left-right and tile 1 is unlike both, ClassOf becomes 0, 1,
        // 0 and FromRepresentative[2] Horizontal.
        if (lowest == t) {
            classes.ClassOf[size_t(t)] = classes.Count++;
            classes.Representative.push_back(t);
        } else {
            classes.ClassOf[size_t(t)] = classes.ClassOf[size_t(lowest)];
            classes.FromRepresentative[size_t(t)] = how;
        }
    }
    return classes;
}

FlipClassMap MapOfFlipClasses(const EditingState& state, const FlipClasses& classes) {
    FlipClassMap result;
    result.State = state;
    EditingState& out = result.State;
    const size_t bytes = size_t(TileBytes(state));
    out.Tiles.assign(size_t(classes.Count) * bytes, 0);
    out.TileCount = classes.Count;
    out.TileCapacity = classes.Count;
    for (int32_t c = 0; c < classes.Count; ++c)
        std::memcpy(TileSlot(out, c), TileSlot(state, classes.Representative[size_t(c)]), bytes);
    result.CellOrientations.resize(state.TileMap.size());
    for (size_t cell = 0; cell < state.TileMap.size(); ++cell) {
        const uint16_t tile = state.TileMap[cell];
        // The cell's number indexes both tables directly, so it must be a tile `classes` covers. A
        // class number is never above the tile's own number, so it fits 16 bits too.
        out.TileMap[cell] = uint16_t(classes.ClassOf[tile]);
        result.CellOrientations[cell] = classes.FromRepresentative[tile];
    }
    return result;
}

}  // namespace quarvel
