/*
 * Defines the "tiles" subcommand, which cuts a map into tiles and reports their use as JSON.
 * AddTilesCommand binds the command-line options to a shared TilesOptions and returns the function
 * that does the work later. That function checks the sheet width, reads and cuts the map, writes
 * the optional sheet and grid, and prints the JSON last.
 */
#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"
#include "cli/CliUsage.h"
#include "cli/TileGridCsv.h"

#include "imaging/AtomicFile.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureLimits.h"
#include "tiles/CutMap.h"
#include "tiles/EditingState.h"
#include "views/TileSheetExport.h"
#include "views/CursorPalette.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace quarvel::cli {
namespace {

// The widest sheet the readers will take back: wider pictures are refused as
// hostile, so a sheet wider than this could not be opened again.
constexpr int64_t MaxSheetWidth = MaxPictureSide;

struct TilesOptions {
    std::string MapPath;
    int32_t TileSize = 16;
    int64_t Columns = 16;
    std::string SheetPath;  // empty: no sheet
    std::string GridPath;   // empty: no grid
    ColorReduction Colors = ColorReduction::Quantize;
};

// Needs the final tile size and column count, so it runs when the command runs and not while
// options are being declared.
void CheckSheetWidth(const TilesOptions& options) {
    // Bounding the count first keeps the 64-bit product below far from overflow.
    if (options.Columns > MaxSheetWidth)
        throw UsageError("--columns " + std::to_string(options.Columns) + " is too many");
    if (options.Columns * options.TileSize > MaxSheetWidth)
        throw UsageError("--columns " + std::to_string(options.Columns) + " makes the sheet wider than " +
                         std::to_string(MaxSheetWidth) + " pixels");
}

std::string TilesJson(const EditingState& state) {
    Json json;
    json["tile_size"] = state.TileSize;
    json["cells_x"] = state.MapTilesX;
    json["cells_y"] = state.MapTilesY;
    json["tile_count"] = state.TileCount;
    json["tile_capacity"] = state.TileCapacity;
    json["uses"] = CountTileUses(state);
    return JsonText(json);
}

}  // namespace

// The map is imported, cut and ordered as the editor does it, so the tile
// numbers here are the ones the editor shows.
CommandRun AddTilesCommand(CLI::App& tool) {
    // Shared because the parser fills these members after this function has returned, and the
    // returned function reads them later still. The copy it captures keeps them alive.
    auto options = std::make_shared<TilesOptions>();
    CLI::App* command = tool.add_subcommand(
        "tiles", "One line of JSON: tile count and the use count of every tile, most used first.");
    AddFileArgument(*command, "FILE", options->MapPath, "the map to cut");
    AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    AddFileOption(*command, "--sheet", options->SheetPath,
                  "write the distinct tiles, in number order, as an 8-bit BMP (indexed PNG for .png)");
    // The upper bound suits tiles 8 pixels wide. At 16 pixels the same count gives a sheet about
    // twice MaxPictureSide wide, which CheckSheetWidth refuses.
    AddCountOption(*command, "--columns", options->Columns, 1, MaxPictureSide / 8, "tiles per row of the sheet (default 16)");
    AddFileOption(*command, "--grid", options->GridPath,
                  "write the tile number of every cell as CSV, one map row per line");
    return [options](std::ostream& out, std::ostream&) {
        // Comes before any file is read or written, and applies even when no sheet was asked for.
        CheckSheetWidth(*options);
        TIndexedImage map = ReadPictureFile(options->MapPath, options->Colors);
        ApplyCursorColors(map, clLime, clYellow);
        const EditingState state = CutMap(map, options->TileSize);
        // Both files are written before the JSON, so an exception from either leaves `out` without
        // a result line.
        if (!options->SheetPath.empty())
            WritePictureFile(MakeTileSheet(state, map, int32_t(options->Columns)), options->SheetPath);
        if (!options->GridPath.empty())
            WriteFileAtomically(options->GridPath, TileGridCsv(state));
        out << TilesJson(state) << '\n';
        return 0;
    };
}

}  // namespace quarvel::cli
