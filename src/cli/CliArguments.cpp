/*
 * Checks the file words given to a command, first for stray options, then for their number.
 */
#include "cli/CliCommands.h"
#include "cli/CliUsage.h"

namespace quarvel::cli {

void RequireFileArguments(const std::vector<std::string>& args, size_t count, const char* command) {
    // A lone "-" counts as a file word; "-x" is refused.
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-')
            throw UsageError(std::string("unknown option ") + arg + " for " + command);
    if (args.size() != count)
        throw UsageError(std::string(command) + " takes " + std::to_string(count) +
                         (count == 1 ? " file" : " files"));
}

}  // namespace quarvel::cli
