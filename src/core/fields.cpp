// SPDX-License-Identifier: MIT
#include "core/fields.h"

namespace optswitch {

namespace {

// The field after the first `start` byte, up to the next `end` byte or the end of the line.
std::string_view Delimited(std::string_view line, char start, char end)
{
    // For the text OPTION "K,Cap", a start of '"' and an end of ',' give "K"; with no end byte
    // after it, the field runs to the line's end.
    const auto from = line.find(start);
    if (from == std::string_view::npos)
        return {};
    const std::string_view rest = line.substr(from + 1);
    return rest.substr(0, rest.find(end));
}

bool IsBlank(char c)
{
    // The cast makes bytes of 128 and up, such as those of UTF-8 letters, not blank, while NUL,
    // tab and every other control byte are.
    return static_cast<unsigned char>(c) <= 32;
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::string_view ByteOrderMarkOf(std::string_view line)
{
    return line.starts_with(Utf8ByteOrderMark) ? line.substr(0, Utf8ByteOrderMark.size()) : std::string_view();
}

std::string_view KeyOf(std::string_view line)
{
    // The mark's bytes are all above 32, so trimming alone would leave them in the key.
    line.remove_prefix(ByteOrderMarkOf(line).size());
    // For "  Name = x" the cut gives "  Name " and trimming gives "Name".
    std::string_view key = line.substr(0, line.find('='));
    while (!key.empty() && IsBlank(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && IsBlank(key.back()))
        key.remove_suffix(1);
    return key;
}

std::string_view ValueOf(std::string_view line)
{
    return Delimited(line, '"', '"');
}

std::string GetKey(std::string_view line)
{
    return std::string(KeyOf(line));
}

std::string GetValue(std::string_view line)
{
    return std::string(ValueOf(line));
}

std::string GetOptionKey(std::string_view line)
{
    return std::string(Delimited(line, '"', ','));
}

std::string GetOptionCaption(std::string_view line)
{
    return std::string(Delimited(line, ',', '"'));
}

} // namespace optswitch
