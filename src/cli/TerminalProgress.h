#pragma once

#include "tiles/MergeProgress.h"

#include <chrono>
#include <iosfwd>
#include <string>

namespace quarvel::cli {

// Shows how far a long operation has come on `err`, but only when that is a
// terminal (a script reading the output wants none of it) and only once the
// work has taken a second (short work would just flicker). The line is
// cleared when this goes away.
class TerminalProgress {
public:
    TerminalProgress(std::ostream& err, bool isTerminal);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // A hook for one named stage ("planning", "offsets" ...).
    ProgressHook Stage(const std::string& name);

    // Whether the tool's standard error is a terminal.
    static bool StandardErrorIsTerminal();

private:
    std::ostream& err_;
    bool isTerminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace quarvel::cli
