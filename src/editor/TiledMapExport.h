#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <string>

namespace quarvel {

struct TiledExportOptions {
    int32_t TileSize = 16;  // 8 or 16
    int32_t Columns = 16;   // tiles per row of the tileset picture, 1 or more
    // Tiles that differ only by a flip count once (see FindFlipClasses): the
    // tileset holds one tile per class and each gid carries Tiled's flip
    // flags (bit 31 horizontal, bit 30 vertical) for the way its cell draws it.
    bool Flips = false;
};

struct TiledExportResult {
    std::string MapPath;
    std::string TilesetPicturePath;
    int32_t CellsX = 0;
    int32_t CellsY = 0;
    int32_t TileCount = 0;  // tiles in the tileset: flip classes with Flips
    // Pixels at the right and rows at the bottom of the picture that fill no
    // whole cell: they are not part of the tile map.
    int32_t RightStrip = 0;
    int32_t BottomStrip = 0;
};

// The tileset picture written beside a Tiled map: "level.tmx" -> "level-tileset.png"
// in the same folder. (Not "level.png": that is often the map picture itself.)
std::string TiledTilesetPicturePath(const std::string& mapPath);

// Writes `map` as a map for the Tiled editor: the picture is cut into
// TileSize cells and its distinct tiles numbered by use exactly as the editor
// numbers them; cell (x, y) holding tile t gets gid t + 1 (0 is Tiled's empty
// cell), so the tile numbers stay the editor's.
// - The tileset picture is an 8-bit indexed PNG of the tiles in number order,
//   Columns per row, the rest of the last row the map's nearest-white index,
//   with the map's palette (TiledTilesetPicturePath(mapPath)).
// - The map is TMX (orthogonal, one tile layer "Tiles", CSV data, the tileset
//   embedded and naming its picture relative to the map), or Tiled's JSON
//   form when `mapPath` ends in ".tmj". Rendered, it gives back every whole
//   cell of the picture pixel for pixel.
// Linear in the picture. Throws before writing anything: QuarvelError when
// the options are out of range or the map holds no whole cell, TileLimitError
// when it has more distinct tiles than the grid can number. Then the tileset
// picture and the map are put in place together through WriteFilesAtomically:
// both new or, on any failure, both as they were, so a map on disk never
// names a tileset of another export; FileError when either cannot be written.
TiledExportResult ExportTiledMap(const TIndexedImage& map, const std::string& mapPath,
                                 const TiledExportOptions& options);

// What a user should be told about the strips of a finished export, or an
// empty text when every pixel is in a cell.
std::string TiledEdgeStripNote(const TiledExportResult& result, int32_t tileSize);

}  // namespace quarvel
