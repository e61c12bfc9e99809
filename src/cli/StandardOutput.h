#pragma once

#include <iosfwd>

namespace quarvel::cli {

// The tool's last step: flushes std::cout and stdout, closes stdout and checks
// that everything printed reached its destination (a full disk, /dev/full, a
// closed pipe's write error). Returns `status` when it did; otherwise writes
// "quarvel-cli: cannot write the output: REASON" to `err` and returns 1 (or
// `status` when that already reports a failure). Call it once, at exit.
int FinishStandardOutput(int status, std::ostream& err);

}  // namespace quarvel::cli
