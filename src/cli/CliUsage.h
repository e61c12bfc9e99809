#pragma once

#include <stdexcept>
#include <string>

namespace quarvel::cli {

// The command line was not understood; the tool prints the reason and the
// usage text and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What `quarvel-cli --help` prints.
std::string UsageText();

}  // namespace quarvel::cli
