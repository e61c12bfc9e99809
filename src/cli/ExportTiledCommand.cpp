/*
 * Registers a subcommand that cuts a picture into tiles and writes it as a Tiled map with its
 * tileset picture. Registration only binds the option fields to the parser; the returned function
 * does the work after parsing: it checks the tileset width, reads the picture, exports it and
 * prints one line of JSON about the result. Remarks go to the error stream, so the output stream
 * carries that JSON alone.
 */
#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"
#include "cli/CliUsage.h"

#include "editor/TiledMapExport.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureLimits.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace quarvel::cli {

// The map keeps the colours of its file: nothing of the editor's cursor
// colours goes into the tileset, so Tiled shows the picture as it was drawn.
CommandRun AddExportTiledCommand(CLI::App& tool) {
    struct Options {
        std::string MapPath;
        std::string OutPath;
        int32_t TileSize = 16;
        int64_t Columns = 16;
        ColorReduction Colors = ColorReduction::Quantize;
        bool Flips = false;
    };
    // The parser keeps references to these fields and the returned function reads them later, so
    // they must outlive this call; the captured shared pointer sees to that.
    auto options = std::make_shared<Options>();
    CLI::App* command = tool.add_subcommand(
        "export-tiled", "Write the map for the Tiled editor: OUT.tmx (or Tiled's JSON form, OUT.tmj) and the "
                        "tileset picture OUT-tileset.png beside it; tile gid = tile number + 1.");
    AddFileArgument(*command, "MAP", options->MapPath, "the map to export");
    AddFileArgument(*command, "OUT", options->OutPath, "the Tiled map to write, .tmx or .tmj");
    AddTileSizeOption(*command, options->TileSize);
    AddColorsOption(*command, options->Colors);
    AddFlipsOption(*command, options->Flips);
    // The upper bound fits the smallest tile, 8 pixels. The tile size may follow on the command
    // line, so the exact width is checked at run time.
    AddCountOption(*command, "--columns", options->Columns, 1, MaxPictureSide / 8, "tiles per row of the tileset picture (default 16)");
    return [options](std::ostream& out, std::ostream& err) {
        // The product is taken in 64 bits; at 16 pixels only half the columns the parser lets
        // through fit.
        if (options->Columns * options->TileSize > MaxPictureSide)
            throw UsageError("--columns " + std::to_string(options->Columns) + " makes the tileset wider than " +
                             std::to_string(MaxPictureSide) + " pixels");
        const TIndexedImage map = ReadPictureFile(options->MapPath, options->Colors);
        TiledExportOptions exportOptions;
        exportOptions.TileSize = options->TileSize;
        exportOptions.Columns = int32_t(options->Columns);
        exportOptions.Flips = options->Flips;
        const TiledExportResult result = ExportTiledMap(map, options->OutPath, exportOptions);
        const std::string note = TiledEdgeStripNote(result, options->TileSize);
        if (!note.empty())
            err << "quarvel-cli: " << note << '\n';
        Json json;
        json["map"] = result.MapPath;
        json["tileset_picture"] = result.TilesetPicturePath;
        json["tile_size"] = options->TileSize;
        json["cells_x"] = result.CellsX;
        json["cells_y"] = result.CellsY;
        json["tile_count"] = result.TileCount;
        out << JsonText(json) << '\n';
        return 0;
    };
}

}  // namespace quarvel::cli
