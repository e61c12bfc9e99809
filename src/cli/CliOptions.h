#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quarvel::cli {

// The options several commands share, declared the same way everywhere so
// their values are checked alike. Each returns the option so the caller can
// say more about it (required, excludes ...).

// A map or plan file, given by position; an empty name is refused.
CLI::Option* AddFileArgument(CLI::App& command, const std::string& name, std::string& path,
                             const std::string& description);

// An output file named by an option; an empty name is refused.
CLI::Option* AddFileOption(CLI::App& command, const std::string& name, std::string& path,
                           const std::string& description);

// "--size 8|16", default 16.
CLI::Option* AddTileSizeOption(CLI::App& command, int32_t& tileSize);

// A whole decimal number written with digits only, from `least` to `most`.
// Signs, spaces, units, hexadecimal or octal forms are refused as not a whole
// number, a number outside the range with a message giving the range, both
// naming the option.
CLI::Option* AddCountOption(CLI::App& command, const std::string& name, int64_t& value, int64_t least,
                            int64_t most, const std::string& description);

// The top of a count that only has to fit the program's 32-bit numbers.
constexpr int64_t MaxCount = 2147483647;

// A repeatable option whose values are lists of whole numbers separated by
// commas ("3,17,40"), each number checked as a count from 0; with `length` > 0
// every list must hold exactly that many. The lists are stored as read; use
// NumberList to take them apart.
CLI::Option* AddNumberListOption(CLI::App& command, const std::string& name, std::vector<std::string>& lists,
                                 int32_t length, const std::string& description);

// The numbers of a list that AddNumberListOption accepted.
std::vector<int64_t> NumberList(const std::string& list);

}  // namespace quarvel::cli
