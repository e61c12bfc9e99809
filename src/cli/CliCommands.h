#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quarvel::cli {

// Each command takes the arguments that follow its name, prints its result on
// `out` and returns the exit status. Wrong usage throws UsageError; a file
// that cannot be read or written throws QuarvelError.
int RunInfo(const std::vector<std::string>& args, std::ostream& out);
int RunConvert(const std::vector<std::string>& args, std::ostream& out);
int RunTiles(const std::vector<std::string>& args, std::ostream& out);

// Refuses anything that looks like an option where only file names belong.
void RequireFileArguments(const std::vector<std::string>& args, size_t count, const char* command);

}  // namespace quarvel::cli
