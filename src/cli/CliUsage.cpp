#include "cli/CliUsage.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <vector>

namespace quarvel::cli {
namespace {

// What an option's value looks like: the name its check gives ("8|16", "N",
// "FILE"), else its type.
std::string ValueName(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    const size_t colon = type.rfind(':');
    return colon == std::string::npos ? type : type.substr(colon + 1);
}

// `parts` joined by spaces in lines of at most `width` characters: the first
// after `first` spaces, the others after `rest`.
std::string Lines(const std::vector<std::string>& parts, size_t first, size_t rest, size_t width) {
    std::string result;
    std::string line(first, ' ');
    bool empty = true;
    for (const std::string& part : parts) {
        if (!empty && line.size() + 1 + part.size() > width) {
            result += line + "\n";
            line.assign(rest, ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + part;
        empty = false;
    }
    return empty ? result : result + line + "\n";
}

// "quarvel-cli tiles FILE [--size 8|16] [--sheet FILE] ...", from the
// command's own arguments and options, in the order it declares them.
std::vector<std::string> Synopsis(const CLI::App& command) {
    std::vector<std::string> parts{"quarvel-cli", command.get_name()};
    for (const CLI::Option* option : command.get_options()) {
        if (option == command.get_help_ptr())
            continue;
        if (option->get_positional()) {
            parts.push_back(option->get_name(true));
            continue;
        }
        std::string part = option->get_name();
        if (option->get_expected_min() > 0)
            part += " " + ValueName(*option);
        parts.push_back(option->get_required() ? part : "[" + part + "]");
    }
    return parts;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

std::string UsageText(const CLI::App& tool) {
    std::string text = "usage: quarvel-cli COMMAND ...\n\n";
    for (const CLI::App* command : tool.get_subcommands([](const CLI::App*) { return true; })) {
        text += Lines(Synopsis(*command), 2, 8, 80);
        text += Lines(Words(command->get_description()), 6, 6, 80);
    }
    text += "  quarvel-cli --help\n"
            "  quarvel-cli COMMAND --help\n"
            "      The options of one command.\n"
            "\n"
            "Maps are read and written as BMP or, when the name ends in .png, as indexed PNG.\n"
            "Exit status: 0 success, 1 a file could not be read or written, 2 wrong usage.\n";
    return text;
}

}  // namespace quarvel::cli
