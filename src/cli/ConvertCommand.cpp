#include "cli/CliCommands.h"

#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "views/CursorPalette.h"

namespace quarvel::cli {

// What the editor writes when a map is exported right after it was imported:
// the import puts the start-up cursor colours and greys into the reserved
// entries, and the export writes the picture as it then is.
int RunConvert(const std::vector<std::string>& args, std::ostream&) {
    RequireFileArguments(args, 2, "convert");
    TIndexedImage map = ReadBmpFile(args[0]);
    ApplyCursorColors(map, clLime, clYellow);
    WriteBmpFile(map, args[1]);
    return 0;
}

}  // namespace quarvel::cli
