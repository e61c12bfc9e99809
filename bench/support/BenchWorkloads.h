#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>

namespace quarvel::bench {

// A made-up map: `Distinct` different tiles over a 16-colour palette with a
// common background, every one used at least once, the rest of the cells
// drawn from them with a strong bias towards a few (as real maps repeat their
// ground tiles), in shuffled positions.
struct Workload {
    std::string Name;
    int32_t Width;
    int32_t Height;
    int32_t TileSize;
    int32_t Distinct;
};

const Workload& TypicalWorkload();  // 1024 x 1024, 16 px, 500 tiles
const Workload& LargeWorkload();    // 4096 x 4096, 8 px, 30000 tiles
const Workload& MaxWorkload();      // 4096 x 4096, 16 px, every cell different
const Workload& HugeWorkload();     // 16384 x 16384, 8 px, 60000 tiles: 2^28 pixels, the largest map

// Whether the machine has room for the huge workload (its picture, a file of
// it and the copies a benchmark makes): at least 4 GiB available. When it has
// not, `why` says so, for a benchmark to report as its skip message.
bool HasRoomForHugeWorkload(std::string& why);
// 4096 x 4096, 8 px, 30000 tiles in families of near-duplicates: variants of
// 1500 bases drawn in 4 to 6 colours with flat areas, each 1 to 12 pixels
// from its base, cells assigned as in the large workload.
const Workload& NearWorkload();
// 2048 x 2048, 8 px, 7266 tiles drawn as in the large workload: every two of
// them differ in most of their pixels, so a search out to the whole tile
// finds every pair (26.4 million).
const Workload& WideWorkload();

// 1664 x 1664, 8 px, drawn like a town (textured grass, a coast, outlined
// buildings off the grid): about 30,000 distinct tiles that are not
// near-duplicates of a few bases. Distinct is a target, not exact.
const Workload& ManyWorkload();

// The workload's picture, made once per process from a fixed seed, so that a
// run that measures only one workload builds only that one.
const TIndexedImage& WorkloadMap(const Workload& workload);

// The workload's picture as an uncompressed 8-bit BMP file (as the editor
// exports it) in a temporary folder: written once per process, removed with
// its folder when the process ends.
const std::string& WorkloadFile(const Workload& workload);

}  // namespace quarvel::bench
