/*
 * Writes JSON values as single lines and reads them from files of limited size.
 */
#include "cli/CliJson.h"

#include "imaging/FileError.h"
#include "imaging/QuarvelError.h"
#include "imaging/RegularFile.h"

namespace quarvel::cli {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ReadJsonFile(const std::string& path, uint64_t limit, const std::string& kind) {
    const std::string text = ReadWholeFile(path, limit, kind);
    // With exceptions off, a syntax error gives a discarded value, which is tested below.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw QuarvelError(Quoted(path) + " does not hold JSON.");
    return value;
}

}  // namespace quarvel::cli
