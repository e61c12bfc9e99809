/*
 * Rewrites a single terminal line with a stage's percentage and erases it on destruction if it was
 * ever shown.
 */
#include "cli/TerminalProgress.h"

#include <ostream>
#include <unistd.h>

namespace quarvel::cli {

TerminalProgress::TerminalProgress(std::ostream& err, bool isTerminal)
    : err_(err), isTerminal_(isTerminal), start_(std::chrono::steady_clock::now()) {}

TerminalProgress::~TerminalProgress() {
    if (shown_)
        err_ << "\r\033[K" << std::flush;
}

bool TerminalProgress::StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

ProgressHook TerminalProgress::Stage(const std::string& name) {
    if (!isTerminal_)
        return {};
    // The hook holds `this`, so it must not outlive the object. Starting at -1 makes 0% count as a
    // change. The one-second wait runs from construction, not from the start of the stage.
    return [this, name, lastPercent = -1](double fraction) mutable {
        // Asked every fraction of a millisecond: the line is written only when its number changes.
        const int percent = int(fraction * 100);
        if (percent == lastPercent || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
            return true;
        shown_ = true;
        lastPercent = percent;
        err_ << "\r\033[K" << name << ": " << percent << "%" << std::flush;
        return true;
    };
}

}  // namespace quarvel::cli
