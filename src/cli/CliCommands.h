#pragma once

#include <functional>
#include <iosfwd>

namespace CLI {
class App;
}  // namespace CLI

namespace quarvel::cli {

// Runs a command once its arguments have been parsed: prints the result on
// `out`, progress (if any) on `err`, and returns the exit status. Wrong
// usage found only now throws UsageError; a file that cannot be read or
// written throws QuarvelError.
using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

// Each adds its subcommand, with its options and its own --help, to the
// tool and returns what runs it.
CommandRun AddInfoCommand(CLI::App& tool);
CommandRun AddConvertCommand(CLI::App& tool);
CommandRun AddTilesCommand(CLI::App& tool);
CommandRun AddSuggestCommand(CLI::App& tool);
CommandRun AddPlanCommand(CLI::App& tool);
CommandRun AddMergeCommand(CLI::App& tool);
CommandRun AddReportCommand(CLI::App& tool);
CommandRun AddExportTiledCommand(CLI::App& tool);

}  // namespace quarvel::cli
