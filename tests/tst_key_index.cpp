// SPDX-License-Identifier: MIT
#include "core/fields.h"
#include "core/key_index.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

OptionTable TableOf(const std::vector<std::string>& keys)
{
    OptionTable table;
    for (const auto& key : keys)
        table.OptionKeys[table.OptionCount++] = key;
    return table;
}

// The number the index should give: the place of GetKey(line) among the distinct option keys
// that a line can carry, in order of first declaration, or -1.
int ExpectedKey(const std::vector<std::string>& keys, const std::string& line)
{
    std::vector<std::string> distinct;
    for (const auto& key : keys)
        if (std::find(distinct.begin(), distinct.end(), key) == distinct.end())
            distinct.push_back(key);
    const auto found = std::find(distinct.begin(), distinct.end(), GetKey(line));
    return found == distinct.end() ? -1 : static_cast<int>(found - distinct.begin());
}

// Looks the line up from a buffer of exactly its size, so that a read past its end is caught
// (by AddressSanitizer in the sanitizer build).
int Found(const KeyIndex& index, const std::string& line)
{
    const auto buffer = std::make_unique<char[]>(line.size() + 1);
    char* const start = buffer.get() + 1; // not aligned, and nothing after the line
    std::memcpy(start, line.data(), line.size());
    return index.FindKeyOf(std::string_view(start, line.size()));
}

// A line and the option keys it is looked up among.
struct KeyRow {
    const char* name;
    std::vector<std::string> keys;
    std::string line;
};

} // namespace

TEST_CASE("lines against the key rule")
{
    const std::vector<std::string> opt {"Opt000", "Opt001", "Opt100"};
    const KeyRow rows[] = {
        {"plain", opt, "Opt001=\"1\""},
        {"spaces around =", opt, "  Opt100 \t=  \"0\" ; note"},
        {"only the key", opt, "Opt000"},
        {"key then blanks, no =", opt, "Opt000 \t "},
        {"same length, same first and last byte", opt, "Opx000=\"1\""},
        {"one byte longer", opt, "Opt0000=\"1\""},
        {"one byte shorter", opt, "Opt00=\"1\""},
        {"case differs", opt, "opt000=\"1\""},
        {"blank line", opt, "   "},
        {"= first", opt, "=\"1\""},
        {"empty key declared, blank line", {"A", ""}, " \t"},
        {"empty key declared, = first", {"A", ""}, " =\"1\""},
        {"empty key declared, other line", {"A", ""}, "B=\"1\""},
        {"declared key with = never matches", {"K=V"}, "K=V"},
        {"declared key with leading blank never matches", {" A"}, " A=\"1\""},
        {"declared key with trailing blank never matches", {"A "}, "A =\"1\""},
        {"a blank inside the line's key, none in the option keys", opt, "Opt0 00=\"1\""},
        {"the same, the option key a prefix", {"Opt0"}, "Opt0 00=\"1\""},
        {"key of eight bytes, = right after", {"Opt00000"}, "Opt00000=\"1\""},
        {"key of nine bytes", {"Opt000000"}, "Opt000000 = \"1\""},
        {"key of sixteen bytes, one differs in the middle", {"Opt0000000000000"}, "Opt0000100000000=\"1\""},
        {"inner blank kept", {"A B"}, " A B = \"1\""},
        {"NUL inside the key", {std::string("A\0B", 3)}, std::string("A\0B=\"1\"", 7)},
        {"NUL after the key is trimmed", {"A"}, std::string("A\0=\"1\"", 6)},
        {"same first and last eight bytes, middle differs", {"AAAAAAAAxBBBBBBBB", "AAAAAAAAyBBBBBBBB"}, "AAAAAAAAyBBBBBBBB=\"1\""},
        {"same first and last eight bytes, middle unknown", {"AAAAAAAAxBBBBBBBB", "AAAAAAAAyBBBBBBBB"}, "AAAAAAAAzBBBBBBBB=\"1\""},
        {"a key of 200 bytes", {"A", std::string(200, 'k')}, std::string(200, 'k') + "=\"1\""},
        {"200 bytes, one differs", {"A", std::string(200, 'k')}, std::string(199, 'k') + "j=\"1\""},
        {"line ends right after a short key", {"Ab"}, "Ab"},
        {"the same key twice keeps its first number", {"X", "Y", "X"}, "X=\"1\""},
        {"byte above 127", {"\xc3\xa9t\xc3\xa9"}, "\xc3\xa9t\xc3\xa9=\"1\""},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const KeyIndex index(TableOf(row.keys));
        CHECK(Found(index, row.line) == ExpectedKey(row.keys, row.line));
    }
}

// Every key length from 1 to 20 among keys that share their first letters, their length and
// their last bytes, against every line shape a profile file holds.
TEST_CASE("many similar keys against every line shape")
{
    std::vector<std::string> keys;
    for (int length = 1; length <= 20; ++length)
        for (const char last : {'0', '1', '9'})
            keys.push_back(std::string("Opt0000000000000000000").substr(0, length - 1) + last);
    keys.push_back("Opt0000X00000000001");
    REQUIRE(keys.size() <= OptionTable::Capacity);
    const KeyIndex index(TableOf(keys));

    std::vector<std::string> candidates = keys;
    for (const auto& key : keys) {
        candidates.push_back(key + "x");
        candidates.push_back(key.substr(0, key.size() - 1));
        candidates.push_back(std::string(1, 'x').append(key, 1));
        std::string middle = key;
        middle[middle.size() / 2] ^= 1;
        candidates.push_back(middle);
    }
    int matches = 0;
    for (const auto& candidate : candidates)
        for (const std::string& line : {candidate, candidate + "=\"1\"", " \t" + candidate + " = \"0\" ; c",
                 candidate + "  ", candidate + "\"1\"", "=" + candidate}) {
            const int expected = ExpectedKey(keys, line);
            matches += expected >= 0;
            INFO(line);
            CHECK(Found(index, line) == expected);
        }
    CHECK(matches > 200); // the sweep reaches both outcomes
}

// Keys declared more than once, keys no line can carry and long keys among them: each distinct key
// gets one number, in the order it first appears, with its slots in slot order.
TEST_CASE("the slots of each key")
{
    const std::string longKey(40, 'k');
    const std::vector<std::string> keys {"A", "B", "A", "", "K=V", "", "K=V", longKey, longKey, "A", " A"};
    const KeyIndex index(TableOf(keys));
    const std::vector<std::pair<std::string, std::vector<int>>> expected {
        {"A", {0, 2, 9}}, {"B", {1}}, {"", {3, 5}}, {"K=V", {4, 6}}, {longKey, {7, 8}}, {" A", {10}}};
    REQUIRE(index.KeyCount() == expected.size());
    for (std::size_t number = 0; number < expected.size(); ++number) {
        INFO(expected[number].first);
        CHECK(index.NumberOf(expected[number].first) == static_cast<int>(number));
        const auto slots = index.Slots(static_cast<int>(number));
        CHECK(std::vector<int>(slots.begin(), slots.end()) == expected[number].second);
    }
}
