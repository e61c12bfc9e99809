#include "cli/CliJson.h"

#include "imaging/QuarvelError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quarvel::cli {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw QuarvelError("Cannot open \"" + path + "\": " + std::strerror(errno) + ".");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw QuarvelError("Cannot read \"" + path + "\".");
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw QuarvelError("\"" + path + "\" does not hold JSON.");
    return value;
}

}  // namespace quarvel::cli
