// SPDX-License-Identifier: MIT
#include "core/fields.h"

#include <doctest/doctest.h>

#include <string>
#include <utility>

using namespace optswitch;

namespace {

// A line and what each of the four rules cuts out of it.
struct FieldsRow {
    // Printed through INFO when a check on the row fails, so the failing row can be told apart.
    const char* name;
    // What GetKey, GetValue, GetOptionKey and GetOptionCaption must return for line; std::string
    // rather than a C string, so the last row can hold NUL bytes.
    std::string line, key, value, optionKey, optionCaption;
};

// Traced on "OPTION = \"A,B\"": the key is the text before the first = with outer blanks trimmed,
// "OPTION"; the value lies between the quotes, "A,B"; the option key runs from the quote to the
// comma, "A"; the caption runs from the comma to the next quote, "B". With no comma, the option
// key runs on to the line's end, closing quote included.
const FieldsRow Rows[] = {
    {"empty line", "", "", "", "", ""},
    {"option line", "OPTION = \"A,B\"", "OPTION", "A,B", "A", "B"},
    {"option without comma takes closing quote", "OPTION=\"AB\"", "OPTION", "AB", "AB\"", ""},
    {"caption does not stop at a second comma", "OPTION=\"K,x,y\"", "OPTION", "K,x,y", "K", "x,y"},
    {"space after comma stays in caption", "OPTION=\"K, Cap\"", "OPTION", "K, Cap", "K", " Cap"},
    {"quote as last character", "A=\"", "A", "", "", ""},
    {"two quotes in a row", "A=\"\"", "A", "", "\"", ""},
    {"inner spaces kept, outer trimmed", "  Auto Save  =x", "Auto Save", "", "", ""},
    {"control characters trimmed", "\t\x01Key\x1f=\"1\"", "Key", "1", "1\"", ""},
    {"line starting with =", "=\"1\"", "", "1", "1\"", ""},
    {"no = is its own key, trimmed", "  Bare Key ", "Bare Key", "", "", ""},
    {"key stops at first =", "A=B=\"1\"", "A", "1", "1\"", ""},
    {"value ignores trailing comment", "X=\"1\" ; comment", "X", "1", "1\" ; comment", ""},
    {"missing closing quote runs to end", "X=a\"1", "X", "1", "1", ""},
    {"spaces inside quotes kept", "X=\" 1 \"", "X", " 1 ", " 1 \"", ""},
    {"caption without closing quote runs to end", "OPTION=\"K,Cap", "OPTION", "K,Cap", "K", "Cap"},
    {"comma before the quote starts the caption", "a,b=\"K\"", "a,b", "K", "K\"", "b="},
    {"bytes above 127 are ordinary", "\xe9kez\xe9s=\"\xff\"", "\xe9kez\xe9s", "\xff", "\xff\"", ""},
    {"NUL is an ordinary byte", std::string("K\0ey=\"1\0\"", 9), std::string("K\0ey", 4), std::string("1\0", 2),
        std::string("1\0\"", 3), ""},
};

} // namespace

TEST_CASE("the four field rules, line by line")
{
    for (const auto& row : Rows) {
        INFO(std::string(row.name));
        CHECK(GetKey(row.line) == row.key);
        CHECK(GetValue(row.line) == row.value);
        CHECK(GetOptionKey(row.line) == row.optionKey);
        CHECK(GetOptionCaption(row.line) == row.optionCaption);
    }
}

TEST_CASE("key and value of profile lines")
{
    // Each line is paired with the key and value expected from it; the last row's UTF-8 bytes pass
    // through as plain bytes.
    const std::pair<std::string, std::pair<std::string, std::string>> rows[] = {
        {"Sound=\"1\"", {"Sound", "1"}},
        {" \tSound = \"0\" ; comment", {"Sound", "0"}},
        {"Sound", {"Sound", ""}},
        {"Sound=\"1", {"Sound", "1"}},
        {"=\"x\"", {"", "x"}},
        {"K\xc3\xa9y=\"\xc3\xa9\"", {"K\xc3\xa9y", "\xc3\xa9"}},
    };
    for (const auto& [line, keyAndValue] : rows) {
        INFO(line);
        CHECK(GetKey(line) == keyAndValue.first);
        CHECK(GetValue(line) == keyAndValue.second);
    }
    // The option rules on the usual shape of an OPTION line: the key before the comma, the caption
    // after it.
    CHECK(GetOptionKey("OPTION=\"Sound,Hang\"") == std::string("Sound"));
    CHECK(GetOptionCaption("OPTION=\"Sound,Hang\"") == std::string("Hang"));
}

TEST_CASE("a line's value is on exactly when the value rule reads \"1\", wherever its quote lies")
{
    // The quote is looked for a word at a time among the first eight bytes: every place in and
    // past that word, after bytes that lie next to a quote's value ('#', 0xA2, NUL), and lines
    // shorter than a word.
    const std::string fillers[] = {"K", "#", "\xA2", std::string(1, '\0'), " "};
    // A proper quoted "1", one with no closing quote, other text or none, and two quoted values in
    // a row, so both outcomes of the comparison are reached.
    const std::string values[] = {"\"1\"", "\"1", "\"0\"", "\"10\"", "\"\"", "\"", "1", "\"1\" ; x", "\"\xA2\"", "\"1\"\"1\""};
    // Five fillers, prefixes of 0 to 18 bytes and ten values give 950 lines; 18 bytes reach past
    // the first two eight-byte words.
    for (const std::string& filler : fillers)
        for (std::size_t before = 0; before <= 18; ++before)
            for (const std::string& value : values) {
                std::string line;
                for (std::size_t i = 0; i < before; ++i)
                    line += filler;
                line += value;
                INFO(line);
                // ValueIsOn must agree with the full value rule on every line.
                CHECK(ValueIsOn(line) == (GetValue(line) == "1"));
            }
}
