// SPDX-License-Identifier: MIT
// Finding the lines a rewrite must look at: every finder agrees with the bytewise one (with the
// key start bytes of the input, and with the filters on the first bytes of two key sets), and the
// reader hands on every line once, in order, blocks holding only whole CR LF lines none of whose
// first bytes after the leading bytes <= 32 can begin a key.
// A file that starts with a UTF-16 byte-order mark is refused by the reader, whole.
// Input: byte 0 the number of key start bytes (0-7), then those bytes; the rest is the file.
#include "fuzz_files.h"
#include "core/lines/line_reader.h"
#include "core/lines/line_starts.h"
#include "core/errors.h"
#include "filtered_starts.h"
#include "literal_rules.h"

#include <vector>

using namespace optswitch;

namespace {

// Every finder on `content` agrees with the bytewise one.
void CheckFinders(const char* content, std::size_t contentSize, const KeyStartBytes& starts)
{
    std::vector<std::uint32_t> expected(contentSize + 1);
    expected.resize(line_starts::Bytewise(content, contentSize, starts, expected.data()));
    for (const auto finder : {line_starts::Sse2(), line_starts::Avx2(), line_starts::Avx512()}) {
        if (!finder)
            continue;
        std::vector<std::uint32_t> found(contentSize + 1);
        found.resize(finder(content, contentSize, starts, found.data()));
        FUZZ_CHECK(found == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t startCount = data[0] % 8;
    if (size < 1 + startCount)
        return 0;
    KeyStartBytes starts;
    for (std::size_t i = 0; i < startCount; ++i)
        starts.Add(data[1 + i]);
    const char* const content = reinterpret_cast<const char*>(data) + 1 + startCount;
    const std::size_t contentSize = size - 1 - startCount;

    CheckFinders(content, contentSize, starts);
    // Key sets with keys shorter than four bytes and without.
    static const KeyStartBytes shortKeys = FilteredStartsOf({"Opt000", "Opt07", "K", "Ab", "Ab1", "LongerThanEight"});
    static const KeyStartBytes longKeys = FilteredStartsOf({"Opt000", "Opt07", "Abc1", "LongerThanEight", "Opt\xC3\xA9"});
    CheckFinders(content, contentSize, shortKeys);
    CheckFinders(content, contentSize, longKeys);

    const std::string& path = ScratchPath("line_starts");
    WriteScratch(path, reinterpret_cast<const std::uint8_t*>(content), contentSize);
    const std::string_view mark(content, contentSize < 2 ? contentSize : 2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
        bool refused = false;
        try {
            LineReader(path).ForEachLineOrBlock(
                &starts, [](std::string_view) {}, [](std::string_view) {}, [] {});
        } catch (const optswitch::Error&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
        return 0;
    }
    std::vector<std::string> lines;
    LineReader reader(path);
    reader.ForEachLineOrBlock(
        &starts, [&](std::string_view line) { lines.emplace_back(line); },
        [&](std::string_view block) {
            std::size_t at = 0;
            while (at < block.size()) {
                const std::size_t end = block.find_first_of("\r\n", at);
                FUZZ_CHECK(end != std::string_view::npos && block.substr(end, 2) == "\r\n");
                const std::string_view line = block.substr(at, end - at);
                std::size_t first = 0;
                while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
                    ++first;
                FUZZ_CHECK(first == line.size() || !starts.Has(static_cast<unsigned char>(line[first])));
                lines.emplace_back(line);
                at = end + 2;
            }
        },
        [] {});
    FUZZ_CHECK(lines == LiteralLines(std::string_view(content, contentSize)));
    return 0;
}
