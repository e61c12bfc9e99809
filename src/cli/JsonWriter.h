#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cli {

// Text of `value` as a JSON string literal, quotes included. Quotes,
// backslashes and control characters are escaped; bytes that are not valid
// UTF-8 (a file name can hold anything) become U+FFFD so the output always parses.
std::string JsonQuote(std::string_view value);

// Builds compact JSON (no spaces, no line breaks) by appending: scripts read
// the tool's output, so the key order is the order of the calls.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view name);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& String(std::string_view value);

    const std::string& Text() const { return text_; }

private:
    void Separate();
    void Open(char bracket);
    void Close(char bracket);

    std::string text_;
    std::vector<bool> containerHasItems_;
    bool afterKey_ = false;
};

}  // namespace quarvel::cli
