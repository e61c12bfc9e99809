#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quarvel::cli {

// Members keep the order in which they were added: scripts read the tool's
// output and the documented key order is part of it.
using Json = nlohmann::ordered_json;

// `value` as one line of compact JSON (no spaces), without the line break.
// Bytes that are not valid UTF-8 (a file name can hold anything) become
// U+FFFD, so the output always parses.
std::string JsonText(const Json& value);

// The contents of the file at `path` parsed as JSON, read through
// ReadWholeFile: a regular file of at most `limit` bytes, `kind` naming it in
// the message about a longer one. Throws FileError when it cannot be read
// and QuarvelError naming the file when it does not hold JSON.
Json ReadJsonFile(const std::string& path, uint64_t limit, const std::string& kind);

}  // namespace quarvel::cli
