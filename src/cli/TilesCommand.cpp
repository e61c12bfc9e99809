#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"
#include "cli/TileGridCsv.h"
#include "cli/TileSheetExport.h"
#include "cli/TilesOptions.h"

#include "imaging/AtomicFile.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "tiles/SliceMap.h"
#include "tiles/SortTilesByUse.h"
#include "tiles/TEditingState.h"
#include "views/CursorPalette.h"

#include <ostream>

namespace quarvel::cli {
namespace {

std::string TilesJson(const TEditingState& state) {
    JsonWriter json;
    json.BeginObject()
        .Key("tile_size").Int(state.TileSize)
        .Key("cells_x").Int(state.MapTilesX)
        .Key("cells_y").Int(state.MapTilesY)
        .Key("tile_count").Int(state.TileCount)
        .Key("tile_capacity").Int(state.TileCapacity)
        .Key("uses").BeginArray();
    for (int32_t uses : CountTileUses(state))
        json.Int(uses);
    json.EndArray().EndObject();
    return json.Text();
}

}  // namespace

// The map is imported, cut and ordered as the editor does it, so the tile
// numbers here are the ones the editor shows.
int RunTiles(const std::vector<std::string>& args, std::ostream& out) {
    const TTilesOptions options = ParseTilesOptions(args);
    TIndexedImage map = ReadBmpFile(options.MapPath);
    ApplyCursorColors(map, clLime, clYellow);
    TEditingState state;
    SetStartDefaults(state);
    state.TileSize = options.TileSize;
    SliceMap(state, map);
    SortTilesByUse(state);
    if (!options.SheetPath.empty())
        WriteBmpFile(MakeTileSheet(state, map, options.Columns), options.SheetPath);
    if (!options.GridPath.empty())
        WriteFileAtomically(options.GridPath, TileGridCsv(state));
    out << TilesJson(state) << '\n';
    return 0;
}

}  // namespace quarvel::cli
