#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/EditorDocument.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace quarvel::cli {

// What the editor writes when a map is exported right after it was imported
// at the tile size: the picture as read, its own colours in every palette
// entry (the cursor colours are the editor's display only), in the format
// OUT's name asks for. A map the editor refuses at that size is refused.
CommandRun AddConvertCommand(CLI::App& tool) {
    struct Paths {
        std::string In;
        std::string Out;
        int32_t TileSize = 16;
    };
    auto paths = std::make_shared<Paths>();
    CLI::App* command = tool.add_subcommand("convert", "Write OUT as the editor's export would right after importing IN.");
    AddFileArgument(*command, "IN", paths->In, "the map to read");
    AddFileArgument(*command, "OUT", paths->Out, "the file to write: indexed PNG for .png, else an 8-bit BMP");
    AddTileSizeOption(*command, paths->TileSize);
    return [paths](std::ostream&, std::ostream&) {
        OpenInEditor(paths->In, paths->TileSize)->Export(paths->Out);
        return 0;
    };
}

}  // namespace quarvel::cli
