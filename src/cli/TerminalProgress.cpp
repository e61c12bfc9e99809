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
    return [this, name](double fraction) {
        if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
            return true;
        shown_ = true;
        err_ << "\r\033[K" << name << ": " << int(fraction * 100) << "%" << std::flush;
        return true;
    };
}

}  // namespace quarvel::cli
