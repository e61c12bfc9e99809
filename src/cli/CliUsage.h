#pragma once

#include <stdexcept>
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace quarvel::cli {

// The command line was not understood; the tool prints the reason and the
// usage text and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What `quarvel-cli --help` prints: every command of `tool` with its
// arguments and options and its description, as the command declares them,
// so the overview and each command's own --help cannot disagree.
std::string UsageText(const CLI::App& tool);

}  // namespace quarvel::cli
