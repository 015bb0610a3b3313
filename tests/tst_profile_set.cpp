// SPDX-License-Identifier: MIT
#include "core/line_list.h"
#include "core/lines/line_reader.h"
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

// Random files against random tables and changes, with keys shared by slots, keys on several
// lines with different values and every kind of line break mixed in one file: the file comes out
// as the literal rule rewrites it (only the changed keys' lines that do not read as wanted, each
// with its own break), or, when a changed key has no line, untouched and the key is reported. A
// set that changes no line leaves the very same file (same inode, bytes and modification time).
TEST_CASE("the set agrees with apply, change, save")
{
    TempFolder dir;
    std::mt19937 random(2024);
    const Texts keyPool {"A", "B", "Opt000", "Opt001", " A", "a", "Long Key Name 1", ""};
    const Texts shapes {"=\"1\"", "=\"0\"", "=\"\"", "=\"1", "", "  =  \"1\" ; c", "=\" 1\"", " = \"0\" ; c"};
    const Texts breaks {"\r\n", "\n", "\r"};
    int written = 0, refused = 0, untouched = 0;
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
        std::string before;
        for (std::size_t i = 0; i < lines.size(); ++i)
            before += lines[i] + (i + 1 < lines.size() || random() % 2 ? breaks[random() % breaks.size()] : "");
        WriteBytes(path, before);
        SetModificationStampToPast(path);
        const std::string identity = ::FileIdentity(path);
        const std::string stamp = ModificationStamp(path);

        const Texts missing = SetProfileFileKeys(path, table, changes);
        CHECK(missing == LiteralMissing(LiteralLines(before), changes));
        if (missing.empty()) {
            const std::string expected = LiteralSet(before, changes);
            CHECK(ReadBytes(path) == expected);
            if (expected == before) {
                CHECK(::FileIdentity(path) == identity);
                CHECK(ModificationStamp(path) == stamp);
                ++untouched;
            }
            ++written;
        } else {
            CHECK(ReadBytes(path) == before);
            CHECK(::FileIdentity(path) == identity);
            ++refused;
        }
    }
    CHECK(FolderEntries(dir.Path()).size() == std::size_t(400)); // nothing left beside them
    CHECK((written > 100 && refused > 50 && untouched > 20 && written - untouched > 50));
}

TEST_CASE("set cases")
{
    // Options A, B and C (twice); the set turns A on.
    const SetRow rows[] = {
        {"only the changed key's line is rewritten; other option lines keep their bytes and breaks",
            "; head\nA = \"0\" ; c\nOther = \"1\"\nB=\"1\"\r\nC=\"2\"", "; head\nA=\"1\"\nOther = \"1\"\nB=\"1\"\r\nC=\"2\"", ""},
        {"a changed key on several lines: each line that does not read on is rewritten", "A=\"0\"\nB=\"0\"\nA=\"1\"\nA",
            "A=\"1\"\nB=\"0\"\nA=\"1\"\nA=\"1\"", ""},
        {"an unchanged key on lines that disagree keeps them all", "B=\"1\"\nA=\"0\"\nB=\"0\"\nB=\"1\"",
            "B=\"1\"\nA=\"1\"\nB=\"0\"\nB=\"1\"", ""},
        {"a line that already reads on is not rewritten, whatever else it holds", "A = \"1\" ; keep\r\nB=\"0\"\r",
            "A = \"1\" ; keep\r\nB=\"0\"\r", ""},
        {"a rewritten line keeps a byte-order mark", "\xEF\xBB\xBF A=0\r\n", "\xEF\xBB\xBF"
                                                                             "A=\"1\"\r\n",
            ""},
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
    // One set made ready once for every file, as a set over all profiles uses it: nothing of one
    // file (a line found, a key missing) carries over to the next, in either order.
    const PreparedKeyChanges turnOnA(TableOf({"A", "B", "C", "C"}), {{"A", true}});
    const std::size_t count = std::size(rows);
    for (const bool backwards : {false, true}) {
        for (std::size_t i = 0; i < count; ++i) {
            const SetRow& row = rows[backwards ? count - 1 - i : i];
            INFO(std::string(row.name).append(backwards ? ", backwards" : ""));
            const std::string path = dir.File("case" + std::to_string(i) + ".PLR");
            WriteBytes(path, row.before);
            CHECK(turnOnA.SetIn(path) == (row.missing.empty() ? Texts {} : Texts {row.missing}));
            CHECK(ReadBytes(path) == row.after);
        }
    }
}

// The shell-style file of a user who keeps other values in it: a set of one key changes that
// key's line and nothing else, not the values of keys it was not asked about, nor any line break.
TEST_CASE("a set changes only the line of its key")
{
    TempFolder dir;
    const std::string path = dir.File("A.PLR");
    WriteBytes(path, "# comment\nSound=1\nMusic=\"1\"\nMode=\"2\"\n");
    CHECK(SetProfileFileKeys(path, TableOf({"Sound", "Music", "Mode"}), {{"Music", false}}).empty());
    CHECK(ReadBytes(path) == std::string("# comment\nSound=1\nMusic=\"0\"\nMode=\"2\"\n"));
    CHECK(FolderEntries(dir.Path()) == Texts {"A.PLR"});
}

// A rewritten line keeps the break it had, wherever it stands: each kind of break, a last line
// without one, and a line whose CR LF is cut by the end of the reader's buffer.
TEST_CASE("a rewritten line keeps its own line break")
{
    const std::string pad(LineReader::BufferSize - 6, '#'); // "A=\"0\"" then ends right at the buffer's end
    struct BreakRow {
        const char* name;
        std::string before;
        std::string after;
    };
    const BreakRow rows[] = {
        {"LF", "x\nA=\"0\"\ny\n", "x\nA=\"1\"\ny\n"},
        {"CR LF", "x\r\nA=\"0\"\r\ny\r\n", "x\r\nA=\"1\"\r\ny\r\n"},
        {"CR", "x\rA=\"0\"\ry\r", "x\rA=\"1\"\ry\r"},
        {"a last line without a break", "x\nA=\"0\"", "x\nA=\"1\""},
        {"the only line, without a break", "A=\"0\"", "A=\"1\""},
        {"mixed in one file", "A=\"0\"\rA=\"0\"\nA=\"0\"\r\nA=\"0\"", "A=\"1\"\rA=\"1\"\nA=\"1\"\r\nA=\"1\""},
        {"an empty line between", "A=\"0\"\n\r\n\rA=\"0\"\n", "A=\"1\"\n\r\n\rA=\"1\"\n"},
        {"CR LF split by the buffer's end", pad + "\nA=\"0\"\r\nB=\"0\"\n", pad + "\nA=\"1\"\r\nB=\"0\"\n"},
        {"CR LF after a line that runs past the buffer", "x" + pad + "A=\"0\"\r\nA=\"0\"\r\n",
            "x" + pad + "A=\"0\"\r\nA=\"1\"\r\n"},
    };
    TempFolder dir;
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const std::string path = dir.File("breaks.PLR");
        WriteBytes(path, row.before);
        CHECK(SetProfileFileKeys(path, TableOf({"A", "B"}), {{"A", true}}).empty());
        CHECK(ReadBytes(path) == row.after);
    }
}

// A set to the state the file already holds changes nothing: no temporary file, no rename, the
// same file with the same bytes and modification time; the same for a read-only file, which a
// set that changes nothing never needs to write.
TEST_CASE("a set that changes nothing writes nothing")
{
    TempFolder dir;
    const std::string path = dir.File("same.PLR");
    const std::string bytes = "Sound=\"1\"\nMusic=\"0\"\r\nMode=\"2\"";
    const OptionTable table = TableOf({"Sound", "Music", "Mode"});
    WriteBytes(path, bytes);
    SetModificationStampToPast(path);
    const std::string identity = ::FileIdentity(path);
    const std::string stamp = ModificationStamp(path);
    const std::vector<KeyChange> sets[] = {{{"Sound", true}}, {{"Music", false}}, {{"Mode", false}}, {{"Sound", true}, {"Music", false}}, {}};
    for (const auto& changes : sets) {
        CHECK(SetProfileFileKeys(path, table, changes).empty());
        CHECK(ReadBytes(path) == bytes);
        CHECK(::FileIdentity(path) == identity);
        CHECK(ModificationStamp(path) == stamp);
        CHECK(FolderEntries(dir.Path()) == Texts {"same.PLR"});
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
    CHECK(ReadBytes(path) == LiteralSet(Joined(lines, "\n"), {{"A", true}}));
}

namespace {

// Rebuilds both sides of a previewed set from what the sink is given.
struct BothSides : LineChangeSink {
    std::string before, after;
    void Kept(std::string_view bytes) override
    {
        before.append(bytes);
        after.append(bytes);
    }
    void Line(std::string_view lineBefore, std::string_view lineAfter) override
    {
        before.append(lineBefore);
        after.append(lineAfter);
    }
    void Restart() override { before.clear(), after.clear(); }
};

} // namespace

// Lines far longer than the reader's buffer, of every kind its first bytes may or may not settle:
// no key, a key kept, a key already as wanted, a key to rewrite, blanks that run on before the key
// or after it, a value whose quote comes late. Apply, set and preview agree with the literal rules
// on each, and the preview's two sides are the file before and after the set.
TEST_CASE("long lines")
{
    const std::string pad(3 * LineReader::BufferSize + 11, 'y');
    const std::string blanks(3 * LineReader::BufferSize + 5, ' ');
    const Texts longLines {
        pad,
        "A=\"1\" " + pad,
        "B=\"0\" " + pad,
        "A=\"0\" " + pad,
        blanks + "A=\"0\"",
        blanks + "B=\"1\"",
        "A" + blanks + "=\"0\"",
        "A=" + pad + "\"1\"",
        "B=" + pad + "\"1\"",
        "C" + pad + "=\"1\"",
        "\xEF\xBB\xBF" + blanks,
    };
    const OptionTable table = TableOf({"A", "B"});
    const Texts breaks {"\r\n", "\n", "\r", ""};
    TempFolder dir;
    const std::string path = dir.File("long.PLR");
    for (std::size_t i = 0; i < longLines.size(); ++i) {
        for (std::size_t b = 0; b < breaks.size(); ++b) {
            CAPTURE(i);
            CAPTURE(b);
            const std::string bytes = "B=\"1\"\n" + longLines[i] + breaks[b] + (b % 2 ? "A=\"0\"\n" : "");
            for (const bool on : {true, false}) {
                const std::vector<KeyChange> changes {{"A", on}};
                WriteBytes(path, bytes);
                OptionStateList applied(2), literal(2);
                ApplyProfileFile(path, table, applied);
                LiteralApply(LiteralLines(bytes), table, literal);
                CHECK(TextOf(applied, 2) == TextOf(literal, 2));

                BothSides sides;
                const Texts previewMissing = PreviewProfileFileKeys(path, table, changes, sides);
                const Texts missing = SetProfileFileKeys(path, table, changes);
                CHECK(previewMissing == missing);
                CHECK(missing == LiteralMissing(LiteralLines(bytes), changes));
                CHECK(sides.before == bytes);
                if (missing.empty()) {
                    CHECK(ReadBytes(path) == LiteralSet(bytes, changes));
                    CHECK(sides.after == ReadBytes(path));
                }
            }
        }
    }
}
