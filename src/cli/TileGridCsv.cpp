/*
 * Writes the tile map row by row as comma-separated text, finding each cell at row * width +
 * column.
 */
#include "cli/TileGridCsv.h"

namespace quarvel::cli {

std::string TileGridCsv(const EditingState& state) {
    std::string csv;
    if (state.MapTilesX <= 0 || state.MapTilesY <= 0)
        return csv;
    // Four characters a cell fit three digits and a separator; longer numbers only make the string
    // grow.
    csv.reserve(size_t(state.MapTilesX) * size_t(state.MapTilesY) * 4);
    for (int32_t row = 0; row < state.MapTilesY; ++row) {
        const size_t first = size_t(row) * size_t(state.MapTilesX);
        for (int32_t column = 0; column < state.MapTilesX; ++column) {
            if (column > 0)
                csv += ',';
            csv += std::to_string(state.TileMap[first + size_t(column)]);
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace quarvel::cli
