#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quarvel::cli {

// Members keep the order in which they were added: scripts read the tool's
// output and the documented key order is part of it.
using Json = nlohmann::ordered_json;

// `value` as one line of compact JSON (no spaces), without the line break.
// Bytes that are not valid UTF-8 (a file name can hold anything) become
// U+FFFD, so the output always parses.
std::string JsonText(const Json& value);

// The contents of the file at `path` parsed as JSON. Throws QuarvelError
// naming the file when it cannot be read or does not hold JSON.
Json ReadJsonFile(const std::string& path);

}  // namespace quarvel::cli
