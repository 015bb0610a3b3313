// SPDX-License-Identifier: MIT
#include "core/lines/line_reader.h"
#include "core/lines/line_starts.h"
#include "filtered_starts.h"
#include "finder_variants.h"
#include "temp_folder.h"
#include "test_files.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace optswitch;

namespace {

KeyStartBytes StartsOf(const std::string& bytes)
{
    KeyStartBytes starts;
    for (const char c : bytes)
        starts.Add(static_cast<unsigned char>(c));
    return starts;
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The places to look at, found the plainest way: line by line.
std::vector<std::uint32_t> Expected(const std::string& bytes, const KeyStartBytes& starts)
{
    std::vector<std::uint32_t> places;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !IsBreak(bytes[i]))
            continue;
        if (lineStart < i) { // a line with bytes: its first byte after the leading bytes <= 32
            std::size_t first = lineStart;
            while (first < i && static_cast<unsigned char>(bytes[first]) <= 32)
                ++first;
            if (first == bytes.size() || (first < i && starts.Has(static_cast<unsigned char>(bytes[first]))))
                places.push_back(static_cast<std::uint32_t>(lineStart));
        }
        if (i < bytes.size()) {
            const bool lone = bytes[i] == '\n' ? i == 0 || bytes[i - 1] != '\r' : i + 1 == bytes.size() || bytes[i + 1] != '\n';
            if (lone)
                places.push_back(static_cast<std::uint32_t>(i));
        }
        lineStart = i + 1;
    }
    return places;
}

auto Finders()
{
    return findertest::Variants(line_starts::Bytewise, FindLinesToLookAt, line_starts::Sse2(), line_starts::Avx2(), line_starts::Avx512());
}

// Checks every finder on `bytes` at several alignments, with bytes after the end that must not
// count; returns what failed, or nothing.
std::string Disagreement(const std::string& bytes, const KeyStartBytes& starts, const std::string& what)
{
    const findertest::Placement placement {40, 13, '\r', "\nKKKK\r\n\r\r"};
    const auto scan = [&starts](line_starts::Finder find, const char* data, std::size_t size, std::uint32_t* offsets) {
        return find(data, size, starts, offsets);
    };
    return findertest::Disagreement(Finders(), placement, bytes, Expected(bytes, starts), scan, what);
}

#define CHECK_ALL(bytes, starts, what) CHECK(Disagreement(bytes, starts, what) == "")

std::string Random(std::uint32_t seed, std::size_t size, const std::string& alphabet)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += alphabet[(findertest::NextRandom(seed) >> 16) % alphabet.size()];
    }
    return bytes;
}

} // namespace

// A line of each kind, at every offset after whole lines, with each break and none.
TEST_CASE("lines and lone breaks at every offset")
{
    struct Row {
        const char* name;
        std::string line;
        std::string keyStarts;
    };
    const Row rows[] = {
        {"key start first", "Kx=1", "K"},
        {"other first byte", "Lx=1", "K"},
        {"after spaces", "  Kx", "K"},
        {"after tabs", "\t\tKx", "K"},
        {"after control bytes", std::string("\x01\x1f\x0b\x0cK", 5), "K"},
        {"after NUL and other bytes below 33", std::string("\0 \x10K=0", 6), "K"},
        {"other byte after tabs", "\t\tLx", "K"},
        {"blanks only", " \t\x01", "K"},
        {"byte from 128 that starts a key", "\xc3\xa9t=1", "\xc3"},
        {"byte from 128 that does not", "\xc3\xa9t=1", "K"},
        {"several start bytes, the last", "zed", "Aaz~!"},
        {"key starting with DEL", "\x7f=1", "\x7f"},
        {"no key start bytes", "K=1", ""},
    };
    for (const auto& row : rows) {
        const KeyStartBytes starts = StartsOf(row.keyStarts);
        for (const char* lineBreak : {"\r\n", "\n", "\r"})
            for (std::size_t before = 0; before < 70; ++before) {
                std::string lines; // whole lines before the one of the row
                while (lines.size() < before)
                    lines += "ab\r\n";
                lines.resize(before);
                if (before >= 2)
                    lines.replace(before - 2, 2, "\r\n");
                for (const auto& bytes : {lines + row.line + lineBreak + "rest\r\n", lines + row.line, lines + row.line + lineBreak})
                    CHECK_ALL(bytes, starts,
                        std::string(row.name) + ", " + std::to_string(before) + " bytes before, break of " + std::to_string(std::strlen(lineBreak)));
            }
    }
}

TEST_CASE("random bytes rich in breaks and blanks")
{
    const std::string alphabet = std::string("\r\n \tK\x01\x80L=\r\nKa", 14);
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
        CHECK_ALL(Random(seed, 1 + seed * 7, alphabet), StartsOf("K"), "seed " + std::to_string(seed));
    CHECK_ALL(Random(7, 200000, alphabet), StartsOf("K\x80"), "200,000 bytes");
}

// The reader hands on every byte once, in order: blocks of whole CR LF lines none of which may hold
// a key, and every other line on its own; across its buffer's edges, in files where such lines are
// rare and where they are most lines (read line by line then).
TEST_CASE("the reader hands on blocks and lines")
{
    const std::pair<const char*, std::string> kinds[] = {
        {"key lines rare", "abcdefghijklmnopqrstuvwxyz=\"01 \t\r\n\r\n\r\n\r\n"},
        {"key lines most", "KKKKKKKKKKKKKKKKKKK=\"01 \t\r\n\r\n\n\r"},
        {"long lines, lone breaks", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz K\n\r"},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& [kind, alphabet] : kinds)
        for (const std::size_t size : {std::size_t(0), std::size_t(5), LineReader::BufferSize - 1, 20 * LineReader::BufferSize + 17})
            files.emplace_back(kind + (", " + std::to_string(size) + " bytes"), Random(static_cast<std::uint32_t>(size) + 3, size, alphabet));
    // A large file read in large pieces where lines pass in blocks and in small ones where they are
    // looked at one by one: stretches of each kind, of sizes that put the switches and the line
    // breaks at every kind of offset from the pieces' edges.
    std::string mixed;
    for (std::uint32_t stretch = 0; mixed.size() < 3 * LineReader::LargeFile; ++stretch) {
        const std::size_t size = (stretch % 2 ? 1 : 5) * LineReader::BufferSize + stretch * 4099;
        if (stretch % 2) {
            mixed += Random(stretch + 11, size, kinds[1].second);
            continue;
        }
        // Whole CR LF lines, one in about two hundred that may hold a key.
        std::uint32_t seed = stretch + 17;
        for (const std::size_t end = mixed.size() + size; mixed.size() < end;) {
            const std::uint32_t draw = findertest::NextRandom(seed) >> 8;
            mixed += draw % 200 == 0 ? "K=\"1\"" : std::string(draw % 61, static_cast<char>('a' + draw % 26));
            mixed += "\r\n";
        }
    }
    files.emplace_back("stretches of rare and of most key lines", mixed);

    TempFolder folder;
    const std::string path = folder.File("P.PLR");
    const KeyStartBytes starts = StartsOf("K");
    for (const auto& [name, bytes] : files) {
        INFO(name);
        testfiles::WriteBytes(path, bytes);
        std::vector<std::string> expectedLines;
        LineReader(path).ForEachLine([&](std::string_view line) { expectedLines.emplace_back(line); });

        std::vector<std::string> lines;
        std::string rebuilt;     // every line with its break, and the blocks: the file's bytes
        bool blocksWhole = true; // whole CR LF lines only, none that may hold a key
        LineReader reader(path);
        reader.ForEachLineOrBlock(
            &starts,
            [&](std::string_view line, std::string_view, std::string_view lineBreak) {
                lines.emplace_back(line);
                rebuilt.append(line).append(lineBreak);
            },
            [&](std::string_view block) {
                if (block == "\n" && !rebuilt.empty() && rebuilt.back() == '\r') {
                    rebuilt.append(block); // the LF of a CR LF whose CR ended the last buffer
                    return;
                }
                std::size_t at = 0;
                while (at < block.size()) {
                    const std::size_t end = block.find_first_of("\r\n", at);
                    if (end == std::string_view::npos || block.substr(end, 2) != "\r\n") {
                        blocksWhole = false;
                        break;
                    }
                    const std::string_view line = block.substr(at, end - at);
                    std::size_t first = 0;
                    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
                        ++first;
                    blocksWhole = blocksWhole && (first == line.size() || !starts.Has(static_cast<unsigned char>(line[first])));
                    lines.emplace_back(line);
                    at = end + 2;
                }
                rebuilt.append(block);
            },
            [] {});
        CHECK(blocksWhole);
        CHECK(lines == expectedLines);
        CHECK(rebuilt == bytes);
    }
}

namespace {

// A line's key, read the plain way: a byte-order mark skipped, then from the first byte > 32 to
// "=" or the end, bytes <= 32 at its end left out.
std::string KeyOfLine(std::string line)
{
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        line.erase(0, 3);
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    while (first < line.size() && blank(line[first]))
        ++first;
    std::size_t end = std::min(line.find('=', first), line.size());
    while (end > first && blank(line[end - 1]))
        --end;
    return line.substr(first, end - first);
}

const std::vector<std::string> filterKeys {"Opt000", "Opt07", "Opt100", "K", "Ab", "Ab1", "LongerThanEight"};
// No key shorter than four bytes: a key's first four bytes are all key bytes, never its end.
const std::vector<std::string> longFilterKeys {"Opt000", "Opt07", "Opt100", "Abc1", "LongerThanEight", "Opt\xC3\xA9"};

// Lines made of option keys and of lines that start like them, with every kind of break.
std::string KeyRichLines(std::uint32_t seed, std::size_t size)
{
    static const char* const heads[] = {"Opt000", "Opt07", "Opt100", "K", "Ab", "Ab1", "LongerThanEight", "Opt001", "Op1234", "Opt517",
        "Opt0000", "K2", "A", "Abc", "LongerThanEigh", "LongerThanEight2", "Opt07x", "O", "Op", "Opt", ";c", "", "x", "\xEF\xBB\xBFOpt000",
        "Opt000 x", "Opt\xC3\xA9", "\x01K"};
    static const char* const tails[] = {"=1", " = \"1\"", "\t=0", "", " ", "=", " ; note", "\0=1"};
    static const char* const leads[] = {"", "", "", "  ", "\t"};
    static const char* const breaks[] = {"\r\n", "\r\n", "\n", "\r"};
    std::string bytes;
    while (bytes.size() < size) {
        const std::uint32_t draw = findertest::NextRandom(seed) >> 8;
        bytes += leads[draw % 5];
        bytes += heads[(draw / 5) % std::size(heads)];
        const std::size_t tailIndex = (draw / 200) % std::size(tails);
        const char* const tail = tails[tailIndex];
        // The last tail holds a NUL byte: its length is not strlen's.
        bytes.append(tail, tailIndex + 1 == std::size(tails) ? 3 : std::strlen(tail));
        bytes += breaks[(draw / 2000) % 4];
    }
    return bytes;
}

} // namespace

// With the filters on the first bytes, every finder finds the same places, and every line that
// holds a key is one of them, near the data's end too; lone breaks are left out.
TEST_CASE("the filters on the first bytes never leave out a line with a key")
{
    for (const auto* keys : {&filterKeys, &longFilterKeys})
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            const KeyStartBytes starts = FilteredStartsOf(*keys);
            const std::string bytes = KeyRichLines(seed, seed * 13 % 1500);
            std::vector<std::uint32_t> places(bytes.size() + 1);
            places.resize(line_starts::Bytewise(bytes.data(), bytes.size(), starts, places.data()));
            const std::string what = (keys == &filterKeys ? "short keys too, seed " : "long keys, seed ") + std::to_string(seed);
            CHECK_MESSAGE(findertest::Disagreement(
                              Finders(), {40, 13, '\r', "\nKKKK\r\n\r\r"}, bytes, places,
                              [&starts](line_starts::Finder find, const char* data, std::size_t size, std::uint32_t* offsets) {
                                  return find(data, size, starts, offsets);
                              },
                              what)
                    == "",
                what);
            std::size_t lineStart = 0;
            for (std::size_t i = 0; i <= bytes.size(); ++i) {
                if (i < bytes.size() && !IsBreak(bytes[i]))
                    continue;
                const std::string line = bytes.substr(lineStart, i - lineStart);
                const bool holdsKey = std::find(keys->begin(), keys->end(), KeyOfLine(line)) != keys->end();
                if (holdsKey && std::find(places.begin(), places.end(), lineStart) == places.end())
                    FAIL_CHECK(what << ": the line \"" << line << "\" at " << lineStart << " is left out");
                lineStart = i + 1;
            }
            for (const std::uint32_t place : places)
                CHECK_MESSAGE(!IsBreak(bytes[place]), what << ": a lone break at " << place);
        }
}

// Lines that share their first byte and length with the keys but are none of them are mostly
// ruled out: only the keys and a few others are left to look at one by one.
TEST_CASE("the filters rule out most lines that only look like keys")
{
    std::vector<std::string> keys;
    for (int i = 0; i <= 100; ++i)
        keys.push_back("Opt" + std::string(i < 10 ? "00" : i < 100 ? "0"
                                                                   : "")
            + std::to_string(i));
    const KeyStartBytes starts = FilteredStartsOf(keys);
    std::string bytes;
    for (int i = 0; i < 10000; ++i) {
        const std::string lineBreak = i % 5 == 4 ? "\n" : "\r\n";
        bytes += i % 2 ? "Op" + std::to_string(1000 + i % 9000) + " = \"value\"" + lineBreak
                       : "Opt" + std::to_string(101 + i % 899) + "=\"1\"" + lineBreak;
        if (i % 100 == 0)
            bytes += keys[static_cast<std::size_t>(i / 100)] + " = \"1\"\r\n";
    }
    for (const auto& finder : Finders()) {
        std::vector<std::uint32_t> places(bytes.size() + 1);
        const std::size_t count = finder.find(bytes.data(), bytes.size(), starts, places.data());
        INFO(finder.name);
        CHECK(count >= 100);
        CHECK(count < 100 + 10000 / 20); // the keys, and fewer than one in twenty of the others
    }
}

// Where lone breaks are left out, blocks hold lines of every break, and a block may end in the CR
// of a CR LF whose LF opens the next buffer: the LF is no line of its own.
TEST_CASE("the reader hands on blocks with lone breaks in them")
{
    const KeyStartBytes starts = FilteredStartsOf(filterKeys);
    std::string straddling = std::string(535, 'a') + "\r\n"; // lines whose CR ends the first buffer
    while (straddling.size() < 2 * LineReader::BufferSize)
        straddling += "abc\r\n";
    straddling += "K=1\r\n";
    REQUIRE(straddling.substr(LineReader::BufferSize - 1, 2) == "\r\n");
    const std::pair<const char*, std::string> files[] = {
        {"CR LF across the buffers' edge", straddling},
        {"key-rich lines", KeyRichLines(5, 20 * LineReader::BufferSize + 17)},
        {"random bytes", Random(9, 3 * LineReader::BufferSize, std::string("\r\n \tK\x01\x80L=\r\nOpt07", 17))},
    };
    TempFolder folder;
    const std::string path = folder.File("P.PLR");
    for (const auto& [name, bytes] : files) {
        INFO(name);
        testfiles::WriteBytes(path, bytes);
        std::vector<std::string> expectedLines;
        LineReader(path).ForEachLine([&](std::string_view line) { expectedLines.emplace_back(line); });
        std::vector<std::string> lines;
        std::string rebuilt;
        bool keysOnTheirOwn = true; // no line with a key in a block
        LineReader reader(path);
        reader.ForEachLineOrBlock(
            &starts,
            [&](std::string_view line, std::string_view, std::string_view lineBreak) {
                lines.emplace_back(line);
                rebuilt.append(line).append(lineBreak);
            },
            [&](std::string_view block) {
                if (block == "\n" && !rebuilt.empty() && rebuilt.back() == '\r') {
                    rebuilt.append(block); // the LF of a CR LF whose CR ended the last buffer
                    return;
                }
                // the block's lines, the last one's break included in it
                std::size_t at = 0;
                while (at < block.size()) {
                    std::size_t end = block.find_first_of("\r\n", at);
                    REQUIRE(end != std::string_view::npos);
                    const std::string line(block.substr(at, end - at));
                    keysOnTheirOwn = keysOnTheirOwn && std::find(filterKeys.begin(), filterKeys.end(), KeyOfLine(line)) == filterKeys.end();
                    lines.push_back(line);
                    at = end + (block.substr(end, 2) == "\r\n" ? 2 : 1);
                    if (at == block.size() && block[end] == '\r' && rebuilt.size() + block.size() < bytes.size()
                        && bytes[rebuilt.size() + block.size()] == '\n')
                        break; // its LF opens the next buffer
                }
                rebuilt.append(block);
            },
            [] {});
        CHECK(keysOnTheirOwn);
        CHECK(lines == expectedLines);
        CHECK(rebuilt == bytes);
    }
}
