/*
 * Builds JSON text by appending to one string, without keeping a tree. A stack with one flag per
 * open container, together with a flag for a key awaiting its value, decides where commas go, so
 * every key, value and opening bracket passes through the same separator step first. The caller
 * keeps the calls balanced and puts a key before each value in an object.
 */
#include "cli/JsonWriter.h"

#include <cstdio>

namespace quarvel::cli {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when the
// bytes there are not one (overlong forms and surrogates included).
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    // The second byte alone has a range that depends on the lead byte; later bytes need only be
    // continuation bytes.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads C0 and C1 are left out because they could only spell ASCII in overlong form.
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        // ED followed by A0 or more would encode the surrogates U+D800 to U+DFFF.
        if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        // F4 90 would already lie beyond U+10FFFF, the last code point.
        if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first: it keeps byte(1) and the loop below inside the text when a
    // sequence is cut off at the end.
    if (at + length > text.size() || byte(1) < secondLow || byte(1) > secondHigh)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return length;
}

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
        out += code;
    } else {
        out += c;
    }
}

}  // namespace

std::string JsonQuote(std::string_view value) {
    std::string out = "\"";
    size_t at = 0;
    while (at < value.size()) {
        const size_t length = Utf8SequenceLength(value, at);
        if (length == 0) {
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacements and then A.
            out += "\\ufffd";
            ++at;
        } else if (length == 1) {
            AppendEscapedAscii(out, value[at]);
            ++at;
        } else {
            out.append(value.substr(at, length));
            at += length;
        }
    }
    out += '"';
    return out;
}

// A value after a key takes no comma, since the key already wrote it. Key a, Int 1, Key b, Int 2
// in an object gives {"a":1,"b":2}.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (containerHasItems_.empty())
        return;
    if (containerHasItems_.back())
        text_ += ',';
    containerHasItems_.back() = true;
}

void JsonWriter::Open(char bracket) {
    Separate();
    text_ += bracket;
    containerHasItems_.push_back(false);
}

void JsonWriter::Close(char bracket) {
    text_ += bracket;
    if (!containerHasItems_.empty())
        containerHasItems_.pop_back();
}

JsonWriter& JsonWriter::BeginObject() {
    Open('{');
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    Close('}');
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    Open('[');
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    Separate();
    text_ += JsonQuote(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    Separate();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    Separate();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    Separate();
    text_ += "null";
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    Separate();
    text_ += JsonQuote(value);
    return *this;
}

}  // namespace quarvel::cli
