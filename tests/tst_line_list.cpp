// SPDX-License-Identifier: MIT
#include "core/line_list.h"
#include "core/lines/line_reader.h"
#include "core/system/system.h"
#include "shown_values.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace optswitch;
using namespace testfiles;

namespace {

// Builds the long runs of one byte that put a line's end at or past the reader's buffer edges.
std::string Repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

// The bytes written to a file and the lines LoadLineList must return for them.
struct LoadRow {
    const char* name;
    std::string bytes;
    LineList lines;
};

// The lines given to SaveLineList and the exact bytes the saved file must hold.
struct SaveRow {
    const char* name;
    LineList lines;
    std::string bytes;
};

} // namespace

TEST_CASE("load")
{
    // Rows place breaks around this size: with buffer - 1 bytes of x before "\r\n", the CR is the
    // last byte of the first buffer and the LF the first of the next, yet the pair still ends one
    // line.
    const std::size_t buffer = LineReader::BufferSize;
    const LoadRow rows[] = {
        {"empty file", "", {}},
        {"one line without break", "a", {"a"}},
        {"final LF adds no line", "a\n", {"a"}},
        {"final CR LF adds no line", "a\r\n", {"a"}},
        {"final CR adds no line", "a\r", {"a"}},
        {"blank line before the end", "a\n\n", {"a", ""}},
        {"mixed breaks", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR is two breaks", "a\r\rb", {"a", "", "b"}},
        {"only CRs", "\r\r\r", {"", "", ""}},
        {"only a CR LF", "\r\n", {""}},
        {"CR LF after every line", "a\r\nb\r\n", {"a", "b"}},
        {"LF after every line", "a\nb\n", {"a", "b"}},
        {"lone CR after every line", "a\rb\r", {"a", "b"}},
        {"mixed, no final break", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"CR, then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"NUL before a CR LF", std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
        {"NUL is kept with what follows", std::string("a\0b\nc\0", 6), {std::string("a\0b", 3), std::string("c\0", 2)}},
        {"CR LF split across the buffer", Repeat('x', buffer - 1) + "\r\ny", {Repeat('x', buffer - 1), "y"}},
        {"lone CR at the buffer's end", Repeat('x', buffer - 1) + "\rz", {Repeat('x', buffer - 1), "z"}},
        {"line across several buffers", "a\n" + Repeat('y', 3 * buffer + 7) + "\nb", {"a", Repeat('y', 3 * buffer + 7), "b"}},
        {"break right at the buffer's end", Repeat('x', buffer - 1) + "\n" + "q", {Repeat('x', buffer - 1), "q"}},
    };
    // One folder serves every row; each row overwrites load.txt before loading it.
    TempFolder dir;
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const std::string path = dir.File("load.txt");
        WriteBytes(path, row.bytes);
        CHECK(LoadLineList(path) == row.lines);
    }
}

// The reader knows the file's size from its open and stops asking the system at that size once a
// read came back short there; a file another program made longer or shorter in the meantime is
// read as it is, to its end. The file is rewritten in place, so the open file sees the change.
TEST_CASE("a file that grew or shrank after it was opened is read to its end")
{
    const std::size_t buffer = LineReader::BufferSize;
    struct Row {
        const char* name;
        std::string atOpen;
        std::string atRead;
    };
    const Row rows[] = {
        {"grew", "a\nb\n", "a\nb\nc\n"},
        {"grew from nothing", "", "z\r\n"},
        {"shrank", "a\nb\nc\n", "a\n"},
        {"shrank to nothing", "a\nb\n", ""},
        {"the same size, other bytes", "a\nb\n", "c\nd\n"},
        {"grew past a buffer", Repeat('x', buffer - 3) + "\n", Repeat('x', buffer - 3) + "\n" + Repeat('y', buffer) + "\ntail"},
        {"grew from a buffer's size", Repeat('x', buffer - 1) + "\n", Repeat('x', buffer - 1) + "\nmore"},
    };
    TempFolder dir;
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        const std::string path = dir.File("changing.txt");
        WriteBytes(path, row.atOpen);
        std::string reason;
        unsigned long long size = 0;
        // The open reports the file's size through the last argument; the file is rewritten only
        // after this, so the reader starts with the size as it was at open.
        std::FILE* file = files::System::Native().OpenForReading(path, reason, &size);
        REQUIRE(file);
        CHECK(size == row.atOpen.size());
        WriteBytes(path, row.atRead);
        // A fresh copy of the new bytes, loaded the ordinary way, gives the lines the reader must
        // find through the old handle.
        WriteBytes(dir.File("expected.txt"), row.atRead);
        // The reader gets the handle and the size from the open rather than the path.
        LineReader reader(file, size, path);
        std::vector<std::string> lines;
        reader.ForEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
        CHECK(lines == LoadLineList(dir.File("expected.txt")));
    }
}

TEST_CASE("save")
{
    const SaveRow rows[] = {
        {"no lines", {}, ""},
        {"every line ends in CR LF", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"bytes pass unchanged", {std::string("\xff\0\x01", 3)}, std::string("\xff\0\x01\r\n", 5)},
    };
    for (const auto& row : rows) {
        INFO(std::string(row.name));
        TempFolder folder;
        const std::string path = folder.File("save.txt");
        // The old content is longer than any row's bytes, so a tail left over from it would show
        // in the comparison below.
        WriteBytes(path, "old content that is longer than the new one\n");
        SaveLineList(path, row.lines);
        CHECK(ReadBytes(path) == row.bytes);
        // Nothing but the saved file is left in the folder, so no temporary or side file outlives
        // the save.
        CHECK(FolderEntries(folder.Path()) == std::vector<std::string> {"save.txt"});
    }
}
