/*
 * Parses the arguments of "tiles" by hand into a TTilesOptions. One loop walks the arguments, with
 * ValueOf taking an option's value and the Parse functions checking numbers as they are met. The
 * file count and the sheet width are checked after the loop, once all arguments are known. A
 * repeated option keeps its last value.
 */
#include "cli/TilesOptions.h"

#include "cli/CliUsage.h"

#include <cstdint>

namespace quarvel::cli {
namespace {

// The widest sheet the BMP reader will take back: wider pictures are refused
// as hostile, so a sheet wider than this could not be opened again.
constexpr int32_t MaxSheetWidth = 32768;

// A whole decimal number, digits only; anything else (sign, spaces, a
// trailing unit, an overflow) gives -1.
int64_t ParseCount(const std::string& text) {
    // Nine digits reach at most 999999999, so the sum below cannot overflow. Leading zeros count
    // towards the length.
    if (text.empty() || text.size() > 9)
        return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Moves `at` onto the value, so the caller's loop then steps past it. An empty value counts as
// missing.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& at) {
    if (at + 1 >= args.size() || args[at + 1].empty())
        throw UsageError("option " + args[at] + " needs a value");
    return args[++at];
}

int32_t ParseTileSize(const std::string& text) {
    const int64_t size = ParseCount(text);
    if (size != 8 && size != 16)
        throw UsageError("--size must be 8 or 16, not '" + text + "'");
    return int32_t(size);
}

int32_t ParseColumns(const std::string& text) {
    const int64_t columns = ParseCount(text);
    // Catches 0 as well as the -1 that ParseCount gives for malformed text.
    if (columns < 1)
        throw UsageError("--columns must be a whole number of at least 1, not '" + text + "'");
    if (columns > MaxSheetWidth)
        throw UsageError("--columns " + text + " is too many");
    return int32_t(columns);
}

void CheckSheetWidth(const TTilesOptions& options) {
    // With 16-pixel tiles, 2048 columns make exactly 32768 pixels and pass; 2049 make 32784 and
    // are refused.
    if (int64_t(options.Columns) * options.TileSize > MaxSheetWidth)
        throw UsageError("--columns " + std::to_string(options.Columns) + " makes the sheet wider than " +
                         std::to_string(MaxSheetWidth) + " pixels");
}

}  // namespace

TTilesOptions ParseTilesOptions(const std::vector<std::string>& args) {
    TTilesOptions options;
    std::vector<std::string> files;
    for (size_t at = 0; at < args.size(); ++at) {
        // A lone "-" is taken as a file name, since only longer arguments starting with a dash are
        // treated as options.
        const std::string& arg = args[at];
        if (arg == "--size")
            options.TileSize = ParseTileSize(ValueOf(args, at));
        else if (arg == "--columns")
            options.Columns = ParseColumns(ValueOf(args, at));
        else if (arg == "--sheet")
            options.SheetPath = ValueOf(args, at);
        else if (arg == "--grid")
            options.GridPath = ValueOf(args, at);
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else
            files.push_back(arg);
    }
    if (files.size() != 1)
        throw UsageError("tiles takes exactly one map file");
    options.MapPath = files.front();
    // Has to wait for the loop to end, because --size may follow --columns.
    CheckSheetWidth(options);
    return options;
}

}  // namespace quarvel::cli
