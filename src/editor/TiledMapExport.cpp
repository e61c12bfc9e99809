/*
 * Turns a map picture into a tileset PNG and the text of a Tiled map that refers to it.
 * ExportTiledMap checks the options, cuts the picture, folds flipped tiles into classes if asked,
 * and draws the sheet, whose size then fills the Tileset that Tmx and Tmj describe. Both forms
 * take their cells from CellGids, so a number means the same in either. Sheet and text are
 * complete in memory before the single call that writes them.
 */
#include "editor/TiledMapExport.h"

#include "imaging/AtomicFile.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureLimits.h"
#include "imaging/PngWriter.h"
#include "tiles/CutMap.h"
#include "tiles/FlipClasses.h"
#include "views/TileSheetExport.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quarvel {
namespace {

// The oldest Tiled this is meant for reads the format of its own version.
const char* const TiledFormatVersion = "1.8";

// Keeps the slash, so a name can be appended directly: "maps/level.tmx" gives "maps/",
// "/level.tmx" gives "/", and a bare name gives an empty prefix.
std::string FolderPrefix(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without its last extension.
std::string StemOf(const std::string& path) {
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    // A leading dot belongs to the name: ".tmx" stays whole, while "level.v2.tmx" becomes
    // "level.v2".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// For values in double quotes, so an apostrophe can stay as it is. The source is read once,
// character by character, so the ampersands of added entities are not escaped again.
std::string XmlAttribute(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// What both forms say about the one tileset.
struct Tileset {
    std::string Name;
    std::string Image;  // relative to the map
    int32_t TileSize = 0;
    int32_t TileCount = 0;
    int32_t Columns = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
};

// Tiled's flags for a tile drawn mirrored left-right and top-bottom.
constexpr uint32_t TiledFlipHorizontal = 0x80000000u;
constexpr uint32_t TiledFlipVertical = 0x40000000u;

// Every cell's gid, row-major: its tile number + 1 (0 is Tiled's empty cell)
// with the flags of the orientation it is drawn in, when there are any.
std::vector<uint32_t> CellGids(const EditingState& state, const std::vector<Orientation>& orientations) {
    std::vector<uint32_t> gids(state.TileMap.size());
    for (size_t cell = 0; cell < gids.size(); ++cell) {
        uint32_t gid = uint32_t(state.TileMap[cell]) + 1;
        if (!orientations.empty()) {
            // Bit 0 is the left-right mirror and bit 1 the top-bottom one. Tile 4 with both gives
            // 5 | 0x80000000 | 0x40000000 = 0xC0000005.
            const uint8_t how = uint8_t(orientations[cell]);
            gid |= ((how & 1) != 0 ? TiledFlipHorizontal : 0) | ((how & 2) != 0 ? TiledFlipVertical : 0);
        }
        gids[cell] = gid;
    }
    return gids;
}

std::string Tmx(const EditingState& state, const Tileset& tileset, const std::vector<uint32_t>& gids) {
    const std::string size = std::to_string(state.TileSize);
    std::string text;
    // An estimate of three digits and a comma per cell, plus the markup. Flipped gids run to ten
    // digits, and the string then simply grows.
    text.reserve(size_t(state.MapTilesX) * size_t(state.MapTilesY) * 4 + 1024);
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<map version=\"" + std::string(TiledFormatVersion) +
            "\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(state.MapTilesX) +
            "\" height=\"" + std::to_string(state.MapTilesY) + "\" tilewidth=\"" + size + "\" tileheight=\"" + size +
            "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    // firstgid matches the + 1 in CellGids, here and in Tmj; changing one alone would shift every
    // tile.
    text += " <tileset firstgid=\"1\" name=\"" + XmlAttribute(tileset.Name) + "\" tilewidth=\"" + size +
            "\" tileheight=\"" + size + "\" tilecount=\"" + std::to_string(tileset.TileCount) + "\" columns=\"" +
            std::to_string(tileset.Columns) + "\">\n";
    text += "  <image source=\"" + XmlAttribute(tileset.Image) + "\" width=\"" + std::to_string(tileset.ImageWidth) +
            "\" height=\"" + std::to_string(tileset.ImageHeight) + "\"/>\n";
    text += " </tileset>\n";
    text += " <layer id=\"1\" name=\"Tiles\" width=\"" + std::to_string(state.MapTilesX) + "\" height=\"" +
            std::to_string(state.MapTilesY) + "\">\n";
    text += "  <data encoding=\"csv\">\n";
    for (int32_t y = 0; y < state.MapTilesY; ++y) {
        const uint32_t* row = gids.data() + size_t(y) * size_t(state.MapTilesX);
        for (int32_t x = 0; x < state.MapTilesX; ++x) {
            text += std::to_string(row[x]);
            // Row ends need the comma too, and only the layer's last number goes without: a 2 x 2
            // map gives "1,2," and then "3,4".
            if (x + 1 < state.MapTilesX || y + 1 < state.MapTilesY)
                text += ',';
        }
        text += '\n';
    }
    text += "</data>\n </layer>\n</map>\n";
    return text;
}

// Repeats the map and tileset values of Tmx, so a change to one form belongs in the other. The
// gids stay unsigned, so one with the horizontal flag is not written as a negative number.
std::string Tmj(const EditingState& state, const Tileset& tileset, std::vector<uint32_t> data) {
    using Json = nlohmann::ordered_json;

    Json layer;
    layer["id"] = 1;
    layer["name"] = "Tiles";
    layer["type"] = "tilelayer";
    layer["x"] = 0;
    layer["y"] = 0;
    layer["width"] = state.MapTilesX;
    layer["height"] = state.MapTilesY;
    layer["opacity"] = 1;
    layer["visible"] = true;
    layer["data"] = std::move(data);

    Json set;
    set["firstgid"] = 1;
    set["name"] = tileset.Name;
    set["tilewidth"] = tileset.TileSize;
    set["tileheight"] = tileset.TileSize;
    set["tilecount"] = tileset.TileCount;
    set["columns"] = tileset.Columns;
    set["margin"] = 0;
    set["spacing"] = 0;
    set["image"] = tileset.Image;
    set["imagewidth"] = tileset.ImageWidth;
    set["imageheight"] = tileset.ImageHeight;

    Json map;
    map["type"] = "map";
    map["version"] = TiledFormatVersion;
    map["orientation"] = "orthogonal";
    map["renderorder"] = "right-down";
    map["width"] = state.MapTilesX;
    map["height"] = state.MapTilesY;
    map["tilewidth"] = state.TileSize;
    map["tileheight"] = state.TileSize;
    map["infinite"] = false;
    map["nextlayerid"] = 2;
    map["nextobjectid"] = 1;
    map["layers"] = Json::array({std::move(layer)});
    map["tilesets"] = Json::array({std::move(set)});
    // A name that is not UTF-8 still gives a file rather than an exception.
    return map.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Runs before any cutting. The tile size is tested first because the later tests measure with it;
// passing all three means at least one whole cell across and down.
void CheckOptions(const TIndexedImage& map, const TiledExportOptions& options) {
    if (!IsTileSize(options.TileSize))
        throw QuarvelError("Tiles of " + std::to_string(options.TileSize) +
                           " pixels cannot be exported: the editor cuts maps into tiles of 8 or 16 pixels.");
    // Multiplied in 64 bits: 200000000 columns of 16 pixels make 3200000000, more than int32_t can
    // hold.
    if (options.Columns < 1 || int64_t(options.Columns) * options.TileSize > MaxPictureSide)
        throw QuarvelError("A tileset of " + std::to_string(options.Columns) +
                           " columns cannot be written: it must have at least 1 and be at most " +
                           std::to_string(MaxPictureSide) + " pixels wide.");
    if (map.Width() < options.TileSize || map.Height() < options.TileSize)
        throw QuarvelError("The map of " + std::to_string(map.Width()) + " x " + std::to_string(map.Height()) +
                           " pixels holds no whole " + std::to_string(options.TileSize) + " x " +
                           std::to_string(options.TileSize) + " cell, so there is no tile map to export.");
}

}  // namespace

std::string TiledTilesetPicturePath(const std::string& mapPath) {
    return FolderPrefix(mapPath) + StemOf(mapPath) + "-tileset.png";
}

TiledExportResult ExportTiledMap(const TIndexedImage& map, const std::string& mapPath,
                                 const TiledExportOptions& options) {
    CheckOptions(map, options);
    EditingState state = CutMap(map, options.TileSize);
    std::vector<Orientation> orientations;
    // Without Flips, orientations stays empty, which CellGids takes as no flags. With it, state is
    // replaced too, so the sheet, the tile count and the gids below all use class numbers.
    if (options.Flips) {
        FlipClassMap classes = MapOfFlipClasses(state, FindFlipClasses(state));
        state = std::move(classes.State);
        orientations = std::move(classes.CellOrientations);
    }
    const TIndexedImage sheet = MakeTileSheet(state, map, options.Columns);

    TiledExportResult result;
    result.MapPath = mapPath;
    result.TilesetPicturePath = TiledTilesetPicturePath(mapPath);
    result.CellsX = state.MapTilesX;
    result.CellsY = state.MapTilesY;
    result.TileCount = state.TileCount;
    // A map 250 pixels wide at size 16 has 15 whole cells across and a strip of 10.
    result.RightStrip = map.Width() % options.TileSize;
    result.BottomStrip = map.Height() % options.TileSize;

    Tileset tileset;
    tileset.Name = StemOf(mapPath);
    // Only the name, because the picture lies in the map's folder; the two can be moved together
    // and the reference holds.
    tileset.Image = NameOf(result.TilesetPicturePath);
    tileset.TileSize = options.TileSize;
    tileset.TileCount = state.TileCount;
    // Taken from the drawn sheet rather than the options, so the description fits the picture as
    // written.
    tileset.Columns = sheet.Width() / options.TileSize;
    tileset.ImageWidth = sheet.Width();
    tileset.ImageHeight = sheet.Height();
    std::vector<uint32_t> gids = CellGids(state, orientations);
    const std::string text =
        FileNameExtension(mapPath) == "tmj" ? Tmj(state, tileset, std::move(gids)) : Tmx(state, tileset, gids);

    // Encoding comes first, so a failure here leaves both files untouched. sheetBytes and text
    // must outlive the write, which is given pointers into them.
    const std::vector<uint8_t> sheetBytes = EncodePngForFile(sheet, result.TilesetPicturePath);
    WriteFilesAtomically({{result.TilesetPicturePath, sheetBytes.data(), sheetBytes.size()},
                          {mapPath, text.data(), text.size()}});
    return result;
}

std::string TiledEdgeStripNote(const TiledExportResult& result, int32_t tileSize) {
    if (result.RightStrip == 0 && result.BottomStrip == 0)
        return {};
    std::string parts;
    if (result.RightStrip > 0)
        parts = "the rightmost " + std::to_string(result.RightStrip) + " pixel columns";
    // parts is empty here only without a right strip, which decides how the phrase starts. Strips
    // of 10 and 4 give "the rightmost 10 pixel columns and the bottom 4 pixel rows".
    if (result.BottomStrip > 0)
        parts += (parts.empty() ? "the " : " and the ") + std::string("bottom ") +
                 std::to_string(result.BottomStrip) + " pixel rows";
    const std::string size = std::to_string(tileSize);
    return "Note: " + parts + " of the map do not fill a whole " + size + " x " + size +
           " cell and are not part of the Tiled map.";
}

}  // namespace quarvel
