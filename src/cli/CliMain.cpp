/*
 * Runs the command line tool from its words to its exit status. RunCli builds the parser and the
 * table of commands, and Dispatch checks the first word, parses the rest and calls the matching
 * CommandRun. Errors travel as exceptions up to RunCli, which turns them into a message and a
 * status.
 */
#include "cli/CliMain.h"

#include "cli/CliCommands.h"
#include "cli/CliUsage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <ostream>

namespace quarvel::cli {
namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

using Commands = std::map<std::string, CommandRun>;

Commands AddCommands(CLI::App& tool) {
    tool.set_help_flag("-h,--help", "print this command's options and exit");
    tool.require_subcommand(1, 1);
    // Each key must equal the subcommand name its Add function registers, since Dispatch looks up
    // the same word it hands to the parser. The braces evaluate in order, so the subcommands are
    // added as listed.
    return Commands{
        {"info", AddInfoCommand(tool)},
        {"convert", AddConvertCommand(tool)},
        {"tiles", AddTilesCommand(tool)},
        {"suggest", AddSuggestCommand(tool)},
        {"plan", AddPlanCommand(tool)},
        {"merge", AddMergeCommand(tool)},
        {"report", AddReportCommand(tool)},
        {"export-tiled", AddExportTiledCommand(tool)},
    };
}

int Dispatch(CLI::App& tool, const Commands& commands, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
    if (args.empty())
        throw UsageError("no command given");
    if (args.front() == "--help" || args.front() == "-h") {
        out << UsageText(tool);
        return 0;
    }
    // Named here rather than left to the parser, which would call an unknown
    // command an unexpected argument.
    if (commands.count(args.front()) == 0)
        throw UsageError("unknown command " + args.front());

    // CLI11 takes a vector's words from the back, so the first word has to come last.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // A request for help is itself a ParseError in CLI11, so it must be caught before the
        // general case.
        tool.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << tool.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        throw UsageError(args.front() + ": " + error.what());
    }
    return commands.at(args.front())(out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Declared outside the try block because the usage handler below still prints from it.
    CLI::App tool("Looks at and rewrites tile maps.", "quarvel-cli");
    try {
        const Commands commands = AddCommands(tool);
        return Dispatch(tool, commands, args, out, err);
    } catch (const UsageError& error) {
        err << "quarvel-cli: " << error.what() << "\n\n" << UsageText(tool);
        return ExitUsage;
    } catch (const std::exception& error) {
        err << "quarvel-cli: " << error.what() << '\n';
        return ExitFailure;
    }
}

}  // namespace quarvel::cli
