#include "core/system/wide_text.h"

#ifdef _WIN32
#include <vector>
#include <windows.h>
#endif

namespace optswitch {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at bytes[at] (1 to 4), or 0 when none starts there.
// Three-byte sequences for surrogates are accepted: they are how a lone surrogate is written.
std::size_t SequenceLength(std::string_view bytes, std::size_t at, char32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char first = byte(0);
    if (first < 0x80) {
        point = first;
        return 1;
    }
    std::size_t length;
    char32_t minimum;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        minimum = 0x80;
        point = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        minimum = 0x800;
        point = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        point = first & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i)))
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF)
        return 0;
    return length;
}

void AppendUtf8(std::string& text, char32_t point)
{
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::u16string Utf16FromBytes(std::string_view bytes, const LegacyCodePage& legacy)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t point = 0;
        std::size_t length = SequenceLength(bytes, at, point);
        if (length > 0) {
            if (point >= 0x10000) {
                point -= 0x10000;
                text += static_cast<char16_t>(0xD800 + (point >> 10));
                text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
            } else {
                text += static_cast<char16_t>(point);
            }
            at += length;
            continue;
        }
        // A run of bytes that are not UTF-8, a double-byte character's second byte included.
        const std::size_t start = at;
        while (at < bytes.size() && SequenceLength(bytes, at, point) == 0) {
            at += legacy.IsLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        }
        text += legacy.Decode(bytes.substr(start, at - start));
    }
    return text;
}

#ifdef _WIN32

namespace {

class AnsiCodePage : public LegacyCodePage {
public:
    bool IsLeadByte(unsigned char byte) const override { return IsDBCSLeadByteEx(CP_ACP, byte) != 0; }
    std::u16string Decode(std::string_view bytes) const override
    {
        const int size = static_cast<int>(bytes.size());
        std::wstring wide(bytes.size(), L'\0');
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), size);
        return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), static_cast<std::size_t>(length));
    }
};

} // namespace

std::wstring WideText(std::string_view bytes)
{
    const std::u16string text = Utf16FromBytes(bytes, AnsiCodePage());
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::string Utf8Text(std::wstring_view text)
{
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

namespace {

// The full form of `path` as the system would make it; the path itself when that fails.
std::wstring SystemFullPath(const std::wstring& path)
{
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Splits off the root of an absolute path in "\\" form: "C:\", or "\\server\share\" of a UNC
// path; empty when the path has no such root.
std::wstring RootOf(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return path.substr(0, 3);
    if (path.rfind(L"\\\\", 0) == 0) {
        const auto server = path.find(L'\\', 2);
        const auto share = server == std::wstring::npos ? std::wstring::npos : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path + L"\\" : path.substr(0, share + 1);
    }
    return std::wstring();
}

} // namespace

std::wstring WidePath(const std::string& path)
{
    std::wstring wide = WideText(path);
    for (auto& c : wide)
        if (c == L'/')
            c = L'\\';
    if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    // The system's own full form resolves the current folder and drive, but it also drops dots and
    // spaces at the end of every name, and then names another entry than the one listed ("trail."
    // would become "trail"). It is used for the root alone; the names are taken as they are, "."
    // and ".." resolved.
    const std::wstring system = SystemFullPath(wide);
    if (system.rfind(L"\\\\.\\", 0) == 0)
        return system; // a device: no prefix
    std::wstring absolute = wide;
    if (RootOf(absolute).empty()) {
        // Relative to the current folder, or to the current drive's root ("\..."), or a drive's
        // current folder ("C:..."): the system's form of that start, then the rest as written.
        const bool driveRelative = absolute.size() >= 2 && absolute[1] == L':';
        const bool rooted = !absolute.empty() && absolute[0] == L'\\';
        const std::wstring start = driveRelative ? absolute.substr(0, 2) + L"." : rooted ? std::wstring(L"\\") : std::wstring(L".");
        const std::wstring rest = driveRelative ? absolute.substr(2) : absolute;
        absolute = SystemFullPath(start);
        if (RootOf(absolute).empty())
            return L"\\\\?\\" + system;
        if (rooted)
            absolute = RootOf(absolute);
        if (absolute.back() != L'\\')
            absolute += L'\\';
        absolute += rest;
    }
    const std::wstring root = RootOf(absolute);
    std::wstring result = root;
    std::vector<std::size_t> starts; // where each name kept in `result` begins
    for (std::size_t at = root.size(); at <= absolute.size();) {
        std::size_t end = absolute.find(L'\\', at);
        if (end == std::wstring::npos)
            end = absolute.size();
        const std::wstring_view name(absolute.data() + at, end - at);
        if (name == L"..") {
            if (!starts.empty()) {
                result.resize(starts.back());
                starts.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            starts.push_back(result.size());
            result.append(name);
            result += L'\\';
        }
        at = end + 1;
    }
    // A path that ended in a separator keeps it, as a folder's path does.
    if (!starts.empty() && absolute.back() != L'\\')
        result.pop_back();
    if (result.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + result.substr(2);
    return L"\\\\?\\" + result;
}

#endif

} // namespace optswitch
