#pragma once

#include "tiles/MergeProgress.h"
#include "tiles/EditingState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

// How a cell draws its tile: as stored, or mirrored the way tile hardware
// (and Tiled's flip flags) does at no cost. Bit 0 mirrors left-right, bit 1
// top-bottom, so two orientations compose by exclusive or.
enum class Orientation : uint8_t { AsIs = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// "none", "horizontal", "vertical" or "both", as plans and lists of merges
// spell an orientation in JSON.
const char* OrientationName(Orientation orientation);
std::optional<Orientation> OrientationFromName(const std::string& name);

// The orientation that draws as `a` drawn in `b`: flips compose by exclusive or.
inline Orientation Compose(Orientation a, Orientation b) { return Orientation(uint8_t(a) ^ uint8_t(b)); }

// Writes `tile` (size x size indices) drawn in `orientation` to `out`, which
// must not overlap it.
void OrientTile(const uint8_t* tile, int32_t size, Orientation orientation, uint8_t* out);

// Tiles equal up to a horizontal, vertical or both flips form one class: the
// one definition of "the same tile when flips are free". Classes are numbered
// in the order of their representatives, each the class's lowest-numbered
// tile, so with no two tiles alike class c is simply tile c.
struct FlipClasses {
    int32_t Count = 0;
    std::vector<int32_t> ClassOf;                 // per tile 0..TileCount-1
    std::vector<int32_t> Representative;          // per class
    std::vector<Orientation> FromRepresentative;  // per tile: the representative drawn so gives the tile
};

// The classes of the store's tiles 0..TileCount-1. Where several
// orientations give a tile, the first of horizontal, vertical, both is
// named. Linear in the tile pixels (each tile and its mirrors are hashed);
// throws MergeCancelledError when `progress` says stop.
FlipClasses FindFlipClasses(const EditingState& state, const ProgressHook& progress = {});

// The map with one tile per class: a state whose grid holds class numbers
// and whose store holds each class's representative (the other fields are
// those of `state`), and the orientation every cell draws it in. Drawing
// every cell's class tile in its orientation gives back the map exactly.
struct FlipClassMap {
    EditingState State;
    std::vector<Orientation> CellOrientations;  // per cell, row-major
};
FlipClassMap MapOfFlipClasses(const EditingState& state, const FlipClasses& classes);

}  // namespace quarvel
