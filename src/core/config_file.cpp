// SPDX-License-Identifier: MIT
#include "core/config_file.h"

#include "core/errors.h"
#include "core/system/file_system.h"
#include "core/utf8.h"

#include <cerrno>
#include <cstdio>

namespace optswitch {

namespace {

// Reads every byte in 16 KiB chunks until fread returns zero; an open failure throws with the
// reason OpenForReading gave, and a read failure throws only after the file is closed.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleMark = "\xFF\xFE";
constexpr std::string_view Utf16BigMark = "\xFE\xFF";

std::string ReadAll(const std::string& path)
{
    std::string reason;
    std::FILE* file = files::OpenForReading(path, reason);
    if (!file)
        ThrowOpenError(path, reason);
    std::string bytes;
    char buffer[16 * 1024];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    // errno is read before fclose, which may set it again; EIO is used when the failed read left
    // errno at zero.
    const int error = errno != 0 ? errno : EIO;
    std::fclose(file);
    if (failed)
        ThrowReadError(path, error);
    return bytes;
}

// Each pair of bytes becomes one UTF-16 unit in the given order: bytes 41 00 read little-endian
// give the unit 0041, read big-endian 4100.
std::string Utf8FromUtf16Bytes(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0)
        units += char16_t(0xFFFD); // half a unit at the end
    return Utf8FromUtf16(units);
}

// Cut at CR, LF and CR LF; a break at the very end adds no empty line.
LineList SplitLines(std::string_view text)
{
    LineList lines;
    std::size_t start = 0;
    // A CR directly followed by LF is one break, so "a\r\nb\n" gives "a" and "b", while "a\n\nb"
    // gives "a", "" and "b".
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines.emplace_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace

// A file with none of the three marks is split as its raw bytes, so UTF-16 saved without a mark
// keeps its NUL bytes.
LineList ConfigLinesOf(std::string_view bytes)
{
    if (bytes.starts_with(Utf8Mark))
        return SplitLines(bytes.substr(Utf8Mark.size()));
    if (bytes.starts_with(Utf16LittleMark))
        return SplitLines(Utf8FromUtf16Bytes(bytes.substr(2), false));
    if (bytes.starts_with(Utf16BigMark))
        return SplitLines(Utf8FromUtf16Bytes(bytes.substr(2), true));
    return SplitLines(bytes);
}

LineList ReadConfigLines(const std::string& path)
{
    return ConfigLinesOf(ReadAll(path));
}

} // namespace optswitch
