#include "cli/CliUsage.h"

namespace quarvel::cli {

std::string UsageText() {
    return "usage: quarvel-cli COMMAND ...\n"
           "\n"
           "  quarvel-cli info FILE\n"
           "      One line of JSON: size, file traits, cells and distinct tiles at 8 and 16.\n"
           "  quarvel-cli convert IN OUT [--size 8|16]\n"
           "      Write OUT as the editor's export would right after importing IN.\n"
           "  quarvel-cli tiles FILE [--size 8|16] [--sheet OUT.bmp] [--columns N] [--grid OUT.csv]\n"
           "      One line of JSON: tile count and the use count of every tile, most used first.\n"
           "      --size     tile edge in pixels (default 16)\n"
           "      --sheet    write the distinct tiles, in number order, as an 8-bit BMP (PNG for .png)\n"
           "      --columns  tiles per row of the sheet (default 16)\n"
           "      --grid     write the tile number of every cell as CSV, one map row per line\n"
           "  quarvel-cli suggest MAP [--size 8|16] [--max-pixels K] [--limit L]\n"
           "      One line of JSON: pairs of tiles at most K pixels apart (default: an eighth\n"
           "      of a tile), the merges that change the picture least first (default 100).\n"
           "  quarvel-cli plan MAP --budget N [--size 8|16] [--max-pixels K] [--out PLAN.json]\n"
           "      One line of JSON: the merges that bring the map down to N distinct tiles,\n"
           "      cheapest first; with --max-pixels only between tiles that close.\n"
           "  quarvel-cli merge MAP OUT.bmp (--budget N | --plan PLAN.json) [--size 8|16] [--max-pixels K]\n"
           "      Write OUT.bmp with a plan applied and print the plan.\n"
           "  quarvel-cli report MAP [--size 8|16]\n"
           "      One line of JSON: palette twins, uses, tiles alike when flipped, best grid offsets.\n"
           "  quarvel-cli export-tiled MAP OUT.tmx [--size 8|16] [--columns N]\n"
           "      Write the map for Tiled: OUT.tmx (OUT.tmj: Tiled's JSON form) and its tileset\n"
           "      picture OUT-tileset.png beside it; tile gid = tile number + 1.\n"
           "  quarvel-cli --help\n"
           "  quarvel-cli COMMAND --help\n"
           "      The options of one command.\n"
           "\n"
           "Maps are read and written as BMP or, when the name ends in .png, as indexed PNG.\n"
           "Exit status: 0 success, 1 a file could not be read or written, 2 wrong usage.\n";
}

}  // namespace quarvel::cli
