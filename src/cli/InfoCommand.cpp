#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"

#include "imaging/PictureFile.h"
#include "tiles/CutMap.h"
#include "tiles/SliceMap.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace quarvel::cli {
namespace {

// Cells and distinct tiles at one tile size. A map with more distinct tiles
// than the grid can number is still described: its count is null and the
// reason is given beside it.
Json TileCounts(const TIndexedImage& map, int32_t tileSize) {
    Json counts;
    counts["cells"] = int64_t(map.Width() / tileSize) * int64_t(map.Height() / tileSize);
    try {
        counts["distinct"] = CutMap(map, tileSize).TileCount;
    } catch (const TileLimitError& error) {
        counts["distinct"] = nullptr;
        counts["error"] = error.what();
    }
    return counts;
}

}  // namespace

CommandRun AddInfoCommand(CLI::App& tool) {
    auto path = std::make_shared<std::string>();
    CLI::App* command =
        tool.add_subcommand("info", "One line of JSON: size, file traits, cells and distinct tiles at 8 and 16.");
    AddFileArgument(*command, "FILE", *path, "the map to describe");
    return [path](std::ostream& out, std::ostream&) {
        const TIndexedImage map = ReadPictureFile(*path);
        Json info;
        info["width"] = map.Width();
        info["height"] = map.Height();
        info["core_header"] = map.CoreHeader;
        info["top_down"] = map.TopDown;
        info["x_pels_per_meter"] = map.XPelsPerMeter;
        info["y_pels_per_meter"] = map.YPelsPerMeter;
        info["tiles"]["8"] = TileCounts(map, 8);
        info["tiles"]["16"] = TileCounts(map, 16);
        out << JsonText(info) << '\n';
        return 0;
    };
}

}  // namespace quarvel::cli
