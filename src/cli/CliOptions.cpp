#include "cli/CliOptions.h"

#include "tiles/CutMap.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace quarvel::cli {
namespace {

std::string CheckDigits(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "must be a whole number, not '" + text + "'";
    return "";
}

std::string CheckNotEmpty(const std::string& text) { return text.empty() ? "needs a file name" : ""; }

}  // namespace

CLI::Option* AddFileArgument(CLI::App& command, const std::string& name, std::string& path,
                             const std::string& description) {
    return command.add_option(name, path, description)->required()->check(CLI::Validator(CheckNotEmpty, "FILE"));
}

CLI::Option* AddFileOption(CLI::App& command, const std::string& name, std::string& path,
                           const std::string& description) {
    return command.add_option(name, path, description)->check(CLI::Validator(CheckNotEmpty, "FILE"));
}

CLI::Option* AddTileSizeOption(CLI::App& command, int32_t& tileSize) {
    const auto checkSize = [](const std::string& text) -> std::string {
        for (int32_t size : TileSizes)
            if (text == std::to_string(size))
                return "";
        return "must be 8 or 16, not '" + text + "'";
    };
    return command.add_option("--size", tileSize, "tile edge in pixels: 8 or 16 (default 16)")
        ->check(CLI::Validator(checkSize, "8|16"));
}

CLI::Option* AddCountOption(CLI::App& command, const std::string& name, int64_t& value, int64_t least,
                            int64_t most, const std::string& description) {
    // Leading zeros are dropped here, as the parser would otherwise read
    // "010" as an octal eight.
    const auto checkCount = [least, most](std::string& text) -> std::string {
        std::string problem = CheckDigits(text);
        if (!problem.empty())
            return problem;
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        // Eighteen digits always fit in 64 bits; a longer number is out of range anyway.
        if (text.size() > 18 || std::stoll(text) < least || std::stoll(text) > most)
            return "must be between " + std::to_string(least) + " and " + std::to_string(most) + ", not " + text;
        return "";
    };
    return command.add_option(name, value, description)->transform(CLI::Validator(checkCount, "N"));
}

}  // namespace quarvel::cli
