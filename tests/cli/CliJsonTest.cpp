/*
 * Pins down the exact text JsonText produces. A table of raw byte strings goes through one
 * parameterised test for escaping and UTF-8 repair, and a second test fixes member order and
 * spacing. Both compare whole strings, so a single changed character fails.
 */
#include "cli/CliJson.h"

#include <gtest/gtest.h>

namespace quarvel::cli {
namespace {

const std::string Replacement = "\xef\xbf\xbd";  // U+FFFD in UTF-8

struct QuoteCase {
    const char* Name;
    std::string Raw;
    std::string Quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.Name; }

class JsonTextStrings : public testing::TestWithParam<QuoteCase> {};

// File names and error messages end up in the output; whatever bytes they
// hold, the line must stay JSON.
TEST_P(JsonTextStrings, EscapesWhatJsonRequiresAndReplacesBrokenUtf8) {
    EXPECT_EQ(JsonText(Json(GetParam().Raw)), GetParam().Quoted);
    EXPECT_TRUE(Json::accept(JsonText(Json(GetParam().Raw))));
}

// OtherControls passes a length of 4 so the string does not end at its NUL byte, and StrayByte
// splits its literal because b would otherwise be read as another hex digit of \xff. A cut but
// well-begun sequence (e2 82) gives one replacement mark; bytes that can begin nothing valid give
// one each, so c0 af gives two and f4 90 80 80 four.
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonTextStrings,
    testing::Values(QuoteCase{"Plain", "map.bmp", R"("map.bmp")"},
                    QuoteCase{"QuoteAndBackslash", R"(a"b\c)", R"("a\"b\\c")"},
                    QuoteCase{"NamedControls", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                    QuoteCase{"OtherControls", std::string("\x01\x1f\0x", 4), R"("\u0001\u001f\u0000x")"},
                    QuoteCase{"Utf8PassesThrough", "K\xc3\xa4rte \xe2\x82\xac \xf0\x9f\x97\xba",
                               "\"K\xc3\xa4rte \xe2\x82\xac \xf0\x9f\x97\xba\""},
                    QuoteCase{"StrayByte", "a\xff" "b", "\"a" + Replacement + "b\""},
                    QuoteCase{"CutSequence", "\xe2\x82", "\"" + Replacement + "\""},
                    QuoteCase{"Overlong", "\xc0\xaf", "\"" + Replacement + Replacement + "\""},
                    QuoteCase{"BeyondUnicode", "\xf4\x90\x80\x80",
                               "\"" + Replacement + Replacement + Replacement + Replacement + "\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.Name); });

TEST(JsonText, KeepsMembersInTheOrderTheyWereAddedWithoutSpaces) {
    Json json;
    json["z"] = Json::array({1, -2, Json::object(), Json::array()});
    json["b"] = nullptr;
    json["c"] = true;
    json["a"] = false;
    json["e\""] = "x";
    // Too large for 32 bits, so narrowing would change the digits.
    json["f"]["g"] = int64_t(9000000000);

    EXPECT_EQ(JsonText(json), R"({"z":[1,-2,{},[]],"b":null,"c":true,"a":false,"e\"":"x","f":{"g":9000000000}})");
}

}  // namespace
}  // namespace quarvel::cli
