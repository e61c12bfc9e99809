/*
 * Builds the options that commands share, each with a validator that runs while the parser reads
 * the words. A validator returns an empty string to accept a value or the message that refuses it.
 * The variables passed by reference are filled during parsing, so they must outlive it. Number
 * lists stay text at that stage, and NumberList converts them afterwards.
 */
#include "cli/CliOptions.h"

#include "tiles/CutMap.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace quarvel::cli {
namespace {

// Signs, spaces and decimal points are refused along with the empty text, so "-5" and "+5" both
// fail.
std::string CheckDigits(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "must be a whole number, not '" + text + "'";
    return "";
}

std::string CheckNotEmpty(const std::string& text) { return text.empty() ? "needs a file name" : ""; }

// The sizes a cut accepts, written out for help and errors: "8 or 16".
std::string TileSizesText(const std::string& between) {
    // The separator goes before every size but the first, which is recognised by the text still
    // being empty.
    std::string text;
    for (int32_t size : TileSizes)
        text += (text.empty() ? "" : between) + std::to_string(size);
    return text;
}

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
    // Compares text, not numbers, so a size must be spelled exactly as it is listed: "016" is
    // refused although "16" may be accepted.
    const auto checkSize = [](const std::string& text) -> std::string {
        for (int32_t size : TileSizes)
            if (text == std::to_string(size))
                return "";
        return "must be " + TileSizesText(" or ") + ", not '" + text + "'";
    };
    return command.add_option("--size", tileSize, "tile edge in pixels: " + TileSizesText(" or ") + " (default 16)")
        ->check(CLI::Validator(checkSize, TileSizesText("|")));
}

CLI::Option* AddColorsOption(CLI::App& command, ColorReduction& reduction) {
    // The validator itself stores the choice in `reduction`, which is why the option's own
    // callback below is empty. Without the option, `reduction` keeps the value the caller gave it.
    const auto checkColors = [&reduction](std::string& text) -> std::string {
        if (text == "quantize")
            reduction = ColorReduction::Quantize;
        else if (text == "fixed")
            reduction = ColorReduction::Fixed;
        else
            return "must be quantize or fixed, not '" + text + "'";
        return "";
    };
    return command
        .add_option_function<std::string>("--colors", [](const std::string&) {},
                                          "a true-colour map of more than 252 colours: quantize (default, a "
                                          "palette made for the picture) or fixed (the fixed conversion palette)")
        ->check(CLI::Validator(checkColors, "quantize|fixed"));
}

CLI::Option* AddFlipsOption(CLI::App& command, bool& flips) {
    return command.add_flag("--flips", flips,
                            "tiles that differ only by a horizontal, vertical or both flips count once, as on "
                            "hardware that flips tiles for free");
}

// Accepts whole numbers from `least` to `most`, both included. `value` is left as the caller set
// it when the option is absent.
CLI::Option* AddCountOption(CLI::App& command, const std::string& name, int64_t& value, int64_t least,
                            int64_t most, const std::string& description) {
    // Leading zeros are dropped here, as the parser would otherwise read
    // "010" as an octal eight.
    const auto checkCount = [least, most](std::string& text) -> std::string {
        std::string problem = CheckDigits(text);
        if (!problem.empty())
            return problem;
        // "010" loses one character and becomes "10". For "000" no other digit is found, so the
        // limit of size - 1 applies and the last zero stays: "0".
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        // Eighteen digits always fit in 64 bits; a longer number is out of range anyway.
        if (text.size() > 18 || std::stoll(text) < least || std::stoll(text) > most)
            return "must be between " + std::to_string(least) + " and " + std::to_string(most) + ", not " + text;
        return "";
    };
    // transform, unlike check, passes the changed text on, so the parser converts the number
    // without its leading zeros.
    return command.add_option(name, value, description)->transform(CLI::Validator(checkCount, "N"));
}

// Turns "4,8,15" into 4, 8 and 15. Items that are not plain digits, empty ones included, are
// skipped without an error, so a wrong list has to be refused beforehand by the check in
// AddNumberListOption.
std::vector<int64_t> NumberList(const std::string& list) {
    std::vector<int64_t> numbers;
    size_t start = 0;
    for (;;) {
        // Without a further comma, find gives npos, and min turns that into the end of the text,
        // which marks the last item.
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        if (CheckDigits(item).empty())
            numbers.push_back(std::stoll(item));
        if (end == list.size())
            return numbers;
        start = end + 1;
    }
}

// Each use of the option is kept as one string in `lists`. A `length` of zero or less allows any
// number of items.
CLI::Option* AddNumberListOption(CLI::App& command, const std::string& name, std::vector<std::string>& lists,
                                 int32_t length, const std::string& description) {
    // Splits as NumberList does, but refuses what that would skip: "4,,8" and "4," both fail on an
    // empty item. With a length of 2, "4,8" ends its items at 1 and 3, counts two and passes.
    const auto checkList = [length](const std::string& text) -> std::string {
        size_t start = 0;
        int32_t count = 0;
        for (;;) {
            const size_t end = std::min(text.find(',', start), text.size());
            const std::string problem = CheckDigits(text.substr(start, end - start));
            if (!problem.empty())
                return "each item " + problem;
            ++count;
            if (end == text.size())
                break;
            start = end + 1;
        }
        if (length > 0 && count != length)
            return "needs " + std::to_string(length) + " numbers separated by commas, not '" + text + "'";
        return "";
    };
    return command.add_option(name, lists, description)->check(CLI::Validator(checkList, "N,N,..."));
}

}  // namespace quarvel::cli
