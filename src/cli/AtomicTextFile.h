#pragma once

#include <string>

namespace quarvel::cli {

// Writes `text` to a temporary file beside `path` and renames it over `path`
// once all of it is on disk, so a failure never leaves a half-written or
// destroyed file behind. Throws QuarvelError naming the file and the cause.
void WriteTextFileAtomically(const std::string& path, const std::string& text);

}  // namespace quarvel::cli
