#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"

#include "imaging/BmpReader.h"
#include "tiles/SliceMap.h"
#include "tiles/TEditingState.h"

#include <ostream>

namespace quarvel::cli {
namespace {

// Cells and distinct tiles at one tile size. A map with more distinct tiles
// than the grid can number is still described: its count is null and the
// reason is given beside it.
void WriteTileCounts(JsonWriter& json, const TIndexedImage& map, int32_t tileSize) {
    const int64_t cells = int64_t(map.Width() / tileSize) * int64_t(map.Height() / tileSize);
    json.Key(std::to_string(tileSize)).BeginObject().Key("cells").Int(cells);
    TEditingState state;
    SetStartDefaults(state);
    state.TileSize = tileSize;
    try {
        SliceMap(state, map);
        json.Key("distinct").Int(state.TileCount);
    } catch (const TileLimitError& error) {
        json.Key("distinct").Null().Key("error").String(error.what());
    }
    json.EndObject();
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, std::ostream& out) {
    RequireFileArguments(args, 1, "info");
    const TIndexedImage map = ReadBmpFile(args[0]);
    JsonWriter json;
    json.BeginObject()
        .Key("width").Int(map.Width())
        .Key("height").Int(map.Height())
        .Key("core_header").Bool(map.CoreHeader)
        .Key("top_down").Bool(map.TopDown)
        .Key("x_pels_per_meter").Int(map.XPelsPerMeter)
        .Key("y_pels_per_meter").Int(map.YPelsPerMeter)
        .Key("tiles").BeginObject();
    WriteTileCounts(json, map, 8);
    WriteTileCounts(json, map, 16);
    json.EndObject().EndObject();
    out << json.Text() << '\n';
    return 0;
}

}  // namespace quarvel::cli
