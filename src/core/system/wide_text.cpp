#include "core/system/wide_text.h"

#ifdef _WIN32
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

std::wstring WidePath(const std::string& path)
{
    std::wstring wide = WideText(path);
    for (auto& c : wide)
        if (c == L'/')
            c = L'\\';
    if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return wide;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (full.rfind(L"\\\\.\\", 0) == 0)
        return full; // a device: no prefix
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

#endif

} // namespace optswitch
