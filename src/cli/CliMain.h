#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quarvel::cli {

// The whole tool: `args` are the words after the program name. Results go to
// `out`, messages and usage text to `err`. Returns the exit status: 0 done,
// 1 a file could not be read or written, 2 wrong usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quarvel::cli
