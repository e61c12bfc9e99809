#include "cli/CliCommands.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"

#include "imaging/PictureFile.h"
#include "tiles/CutMap.h"
#include "tiles/FlipClasses.h"
#include "tiles/SliceMap.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace quarvel::cli {
namespace {

// Cells and distinct tiles at one tile size. A map with more distinct tiles
// than the grid can number is still described: its count is null and the
// reason is given beside it. With flips, "with_flips" counts the tiles when
// those that differ only by a flip count once.
Json TileCounts(const TIndexedImage& map, int32_t tileSize, bool flips) {
    Json counts;
    counts["cells"] = int64_t(map.Width() / tileSize) * int64_t(map.Height() / tileSize);
    try {
        const EditingState cut = CutMap(map, tileSize);
        counts["distinct"] = cut.TileCount;
        if (flips)
            counts["with_flips"] = FindFlipClasses(cut).Count;
    } catch (const TileLimitError& error) {
        counts["distinct"] = nullptr;
        if (flips)
            counts["with_flips"] = nullptr;
        counts["error"] = error.what();
    }
    return counts;
}

const char* ColorMethodName(ColorMethod method) {
    switch (method) {
    case ColorMethod::Quantized:
        return "quantized";
    case ColorMethod::Fixed:
        return "fixed";
    case ColorMethod::Exact:
        break;
    }
    return "exact";
}

}  // namespace

CommandRun AddInfoCommand(CLI::App& tool) {
    auto path = std::make_shared<std::string>();
    auto colors = std::make_shared<ColorReduction>(ColorReduction::Quantize);
    auto flips = std::make_shared<bool>(false);
    CLI::App* command =
        tool.add_subcommand("info", "One line of JSON: size, file traits, cells and distinct tiles at 8 and 16.");
    AddFileArgument(*command, "FILE", *path, "the map to describe");
    AddColorsOption(*command, *colors);
    AddFlipsOption(*command, *flips);
    return [path, colors, flips](std::ostream& out, std::ostream&) {
        const TIndexedImage map = ReadPictureFile(*path, *colors);
        Json info;
        info["width"] = map.Width();
        info["height"] = map.Height();
        info["core_header"] = map.CoreHeader;
        info["top_down"] = map.TopDown;
        info["x_pels_per_meter"] = map.XPelsPerMeter;
        info["y_pels_per_meter"] = map.YPelsPerMeter;
        info["colors"]["source"] = map.Origin.SourceColors;
        info["colors"]["method"] = ColorMethodName(map.Origin.Method);
        for (int32_t size : TileSizes)
            info["tiles"][std::to_string(size)] = TileCounts(map, size, *flips);
        out << JsonText(info) << '\n';
        return 0;
    };
}

}  // namespace quarvel::cli
