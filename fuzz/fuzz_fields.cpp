// SPDX-License-Identifier: MIT
// The four field rules on any line: each field is the piece of the line its delimiters say.
#include "core/fields.h"
#include "fuzz_files.h"

#include <string_view>

namespace {

bool Blank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The bytes after the first `start`, up to the next `end` or the end of the line.
std::string Between(std::string_view line, char start, char end)
{
    const auto from = line.find(start);
    if (from == std::string_view::npos)
        return {};
    std::string field;
    for (std::size_t i = from + 1; i < line.size() && line[i] != end; ++i)
        field += line[i];
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const std::string key = optswitch::GetKey(line);
    FUZZ_CHECK(key.find('=') == std::string::npos);
    FUZZ_CHECK(key.empty() || (!Blank(key.front()) && !Blank(key.back())));
    std::string_view beforeEquals = line.substr(0, line.find('='));
    // A UTF-8 byte-order mark that starts the line is no part of the key (a file saved by Notepad).
    if (beforeEquals.substr(0, 3) == "\xEF\xBB\xBF")
        beforeEquals.remove_prefix(3);
    FUZZ_CHECK(beforeEquals.find(key) != std::string_view::npos);
    for (char c : beforeEquals.substr(0, beforeEquals.find(key)))
        FUZZ_CHECK(key.empty() || Blank(c));

    FUZZ_CHECK(optswitch::GetValue(line) == Between(line, '"', '"'));
    FUZZ_CHECK(optswitch::ValueIsOn(line) == (Between(line, '"', '"') == "1"));
    FUZZ_CHECK(optswitch::GetOptionKey(line) == Between(line, '"', ','));
    FUZZ_CHECK(optswitch::GetOptionCaption(line) == Between(line, ',', '"'));
    FUZZ_CHECK(optswitch::KeyOf(line) == key);
    return 0;
}
