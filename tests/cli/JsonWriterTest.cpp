// The tool has no library of its own, so its writer is compiled in here.
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>

namespace quarvel::cli {
namespace {

struct TQuoteCase {
    const char* Name;
    std::string Raw;
    std::string Quoted;
};

void PrintTo(const TQuoteCase& c, std::ostream* os) { *os << c.Name; }

class JsonQuoteCases : public testing::TestWithParam<TQuoteCase> {};

TEST_P(JsonQuoteCases, EscapesWhatJsonRequires) { EXPECT_EQ(JsonQuote(GetParam().Raw), GetParam().Quoted); }

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonQuoteCases,
    testing::Values(TQuoteCase{"Plain", "map.bmp", R"("map.bmp")"},
                    TQuoteCase{"QuoteAndBackslash", R"(a"b\c)", R"("a\"b\\c")"},
                    TQuoteCase{"NamedControls", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
                    TQuoteCase{"OtherControls", std::string("\x01\x1f\0x", 4), R"("\u0001\u001f\u0000x")"},
                    TQuoteCase{"Utf8PassesThrough", "K\xc3\xa4rte \xe2\x82\xac \xf0\x9f\x97\xba",
                               "\"K\xc3\xa4rte \xe2\x82\xac \xf0\x9f\x97\xba\""},
                    TQuoteCase{"StrayByte", "a\xff" "b", R"("a\ufffdb")"},
                    TQuoteCase{"CutSequence", "\xe2\x82", R"("\ufffd\ufffd")"},
                    TQuoteCase{"Overlong", "\xc0\xaf", R"("\ufffd\ufffd")"},
                    TQuoteCase{"Surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
                    TQuoteCase{"BeyondUnicode", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}),
    [](const testing::TestParamInfo<TQuoteCase>& info) { return std::string(info.param.Name); });

// A comma belongs before every member or item except the first at its depth, and coming back from
// a nested container, even an empty one, must not lose track of that.
TEST(JsonWriter, SeparatesMembersAndItemsAtEveryDepth) {
    JsonWriter json;
    json.BeginObject().Key("a").BeginArray().Int(1).Int(-2).BeginObject().EndObject().BeginArray().EndArray().EndArray();
    json.Key("b").Null().Key("c").Bool(true).Key("d").Bool(false).Key("e\"").String("x").Key("f").BeginObject();
    // 9000000000 does not fit in 32 bits, so a narrowing Int would show here.
    json.Key("g").Int(9000000000).EndObject().EndObject();

    EXPECT_EQ(json.Text(), R"({"a":[1,-2,{},[]],"b":null,"c":true,"d":false,"e\"":"x","f":{"g":9000000000}})");
}

}  // namespace
}  // namespace quarvel::cli
