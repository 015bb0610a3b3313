// SPDX-License-Identifier: MIT
#include "core/line_list.h"
#include "core/profile_store.h"
#include "file_identity.h"
#include "literal_rules.h"
#include "profile_fixture.h"
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <random>
#include <string>
#include <vector>

using namespace optswitch;
using namespace profilefixture;
using namespace testfiles;

namespace {

// A file before the set of A on (options A, B, and C twice), after it, and the key reported missing.
struct SetRow {
    const char* name;
    std::string before;
    std::string after;
    std::string missing;
};

} // namespace

// Random files against random tables and changes, with keys shared by slots and keys on
// several lines with different values: the file comes out as apply, change, save leaves it by
// the literal rules, or, when a changed key has no line, untouched and the key is reported.
TEST_CASE("the set agrees with apply, change, save")
{
    TempFolder dir;
    std::mt19937 random(2024);
    const Texts keyPool {"A", "B", "Opt000", "Opt001", " A", "a", "Long Key Name 1", ""};
    const Texts shapes {"=\"1\"", "=\"0\"", "=\"\"", "=\"1", "", "  =  \"1\" ; c", "=\" 1\"", " = \"0\" ; c"};
    const Texts breaks {"\r\n", "\n", "\r"};
    int written = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        const Texts keys = DrawKeys(random, keyPool, 1 + static_cast<int>(random() % 5));
        const OptionTable table = TableOf(keys);
        const LineList lines = DrawLines(random, [&] {
            return std::string(random() % 2, ' ') + keyPool[random() % keyPool.size()] + shapes[random() % shapes.size()];
        });
        std::vector<KeyChange> changes;
        const int changeCount = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changeCount; ++i)
            changes.push_back({keys[random() % keys.size()], random() % 2 == 0});

        const std::string path = dir.File(std::string("p").append(std::to_string(round)).append(".PLR"));
        const std::string before = Joined(lines, breaks[random() % breaks.size()]);
        WriteBytes(path, before);
        const std::string identity = FileIdentity(path);

        const Texts missing = SetProfileFileKeys(path, table, changes);
        CHECK(missing == LiteralMissing(lines, changes));
        if (missing.empty()) {
            CHECK(ReadBytes(path) == LiteralSet(lines, table, changes));
            ++written;
        } else {
            CHECK(ReadBytes(path) == before);
            CHECK(FileIdentity(path) == identity);
            ++refused;
        }
    }
    CHECK(FolderEntries(dir.Path()).size() == std::size_t(400)); // nothing left beside them
    CHECK((written > 100 && refused > 50));
}

TEST_CASE("set cases")
{
    const SetRow rows[] = {
        {"only the changed key and the other option lines are rewritten",
            "; head\nA = \"0\" ; c\nOther = \"1\"\nB=\"1\"\r\nC=\"2\"", "; head\r\nA=\"1\"\r\nOther = \"1\"\r\nB=\"1\"\r\nC=\"0\"\r\n", ""},
        {"a changed key on several lines takes the new state on each", "A=\"0\"\nB=\"0\"\nA=\"1\"\nA",
            "A=\"1\"\r\nB=\"0\"\r\nA=\"1\"\r\nA=\"1\"\r\n", ""},
        {"an unchanged key on lines that disagree takes its last line's value on each", "B=\"1\"\nA=\"0\"\nB=\"0\"\nB=\"1\"",
            "B=\"1\"\r\nA=\"1\"\r\nB=\"1\"\r\nB=\"1\"\r\n", ""},
        {"the same, last line off", "B=\"1\"\nA=\"0\"\nB=\" 1\"", "B=\"0\"\r\nA=\"1\"\r\nB=\"0\"\r\n", ""},
        {"a changed key without a line: nothing written", "B=\"1\"\nOther", "B=\"1\"\nOther", "A"},
        {"a line that differs in case or by a space inside is no line of the key", "a=\"1\"\nA B=\"1\"", "a=\"1\"\nA B=\"1\"", "A"},
        {"empty file: nothing written", "", "", "A"},
    };
    TempFolder dir;
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const std::string path = dir.File("case.PLR");
        WriteBytes(path, row.before);
        const Texts reported = SetProfileFileKeys(path, TableOf({"A", "B", "C", "C"}), {{"A", true}});
        CHECK(reported == (row.missing.empty() ? Texts {} : Texts {row.missing}));
        CHECK(ReadBytes(path) == row.after);
    }
}

TEST_CASE("several missing keys are reported once each, in order")
{
    TempFolder dir;
    const std::string path = dir.File("several.PLR");
    WriteBytes(path, "B=\"0\"\n");
    const Texts reported = SetProfileFileKeys(path, TableOf({"A", "B", "C"}), {{"C", true}, {"B", true}, {"A", false}, {"C", false}});
    CHECK(reported == (Texts {"C", "A"}));
    CHECK(ReadBytes(path) == std::string("B=\"0\"\n"));
}

// A file larger than the reader's buffer, with option lines on both sides of buffer ends and
// a key that disagrees with itself across them.
TEST_CASE("a file larger than the read buffer")
{
    TempFolder dir;
    LineList lines;
    for (int i = 0; i < 60000; ++i)
        lines.push_back(i % 997 == 0 ? "A = \"0\"" : i % 1999 == 0 ? (i % 2 ? "B=\"1\"" : "B=\"0\"")
                                                                   : "Ab" + std::to_string(i) + "=\"x\"");
    const std::string path = dir.File("large.PLR");
    WriteBytes(path, Joined(lines, "\n"));
    const OptionTable table = TableOf({"A", "B"});
    CHECK(SetProfileFileKeys(path, table, {{"A", true}}).empty());
    CHECK(ReadBytes(path) == LiteralSet(lines, table, {{"A", true}}));
}
