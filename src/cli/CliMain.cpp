#include "cli/CliMain.h"

#include "cli/CliCommands.h"
#include "cli/CliUsage.h"

#include <exception>
#include <ostream>

namespace quarvel::cli {
namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int Dispatch(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        out << UsageText();
        return 0;
    }
    if (command == "info")
        return RunInfo(rest, out);
    if (command == "convert")
        return RunConvert(rest, out);
    if (command == "tiles")
        return RunTiles(rest, out);
    throw UsageError("unknown command " + command);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Dispatch(args, out);
    } catch (const UsageError& error) {
        err << "quarvel-cli: " << error.what() << "\n\n" << UsageText();
        return ExitUsage;
    } catch (const std::exception& error) {
        err << "quarvel-cli: " << error.what() << '\n';
        return ExitFailure;
    }
}

}  // namespace quarvel::cli
