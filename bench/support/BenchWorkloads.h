#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>

namespace quarvel::bench {

// A made-up map: `Distinct` different tiles over a 16-colour palette with a
// common background, every one used at least once, the rest of the cells
// drawn from them with a strong bias towards a few (as real maps repeat their
// ground tiles), in shuffled positions.
struct TWorkload {
    std::string Name;
    int32_t Width;
    int32_t Height;
    int32_t TileSize;
    int32_t Distinct;
};

const TWorkload& TypicalWorkload();  // 1024 x 1024, 16 px, 500 tiles
const TWorkload& LargeWorkload();    // 4096 x 4096, 8 px, 30000 tiles
const TWorkload& MaxWorkload();      // 4096 x 4096, 16 px, every cell different

// The workload's picture, made once per process from a fixed seed, so that a
// run that measures only one workload builds only that one.
const TIndexedImage& WorkloadMap(const TWorkload& workload);

}  // namespace quarvel::bench
