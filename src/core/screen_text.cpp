// SPDX-License-Identifier: MIT
#include "core/screen_text.h"

#include "core/system/code_page_decoder.h"
#include "core/utf8.h"

#include <map>

namespace optswitch {

std::u16string ScreenTextUtf16(std::string_view bytes, int codePage)
{
    // The whole text is one or the other: a legacy name whose bytes happen to hold a UTF-8 sequence
    // ("\xc3\xa9" is also two Windows-1250 letters) is still read in its code page.
    if (IsUtf8(bytes))
        return Utf16FromUtf8(bytes);
    return CodePageDecoder(codePage).Decode(bytes);
}

std::u16string ScreenTextUtf16(std::string_view bytes)
{
    return IsUtf8(bytes) ? Utf16FromUtf8(bytes) : ScreenTextUtf16(bytes, UserLegacyCodePage());
}

std::string ScreenText(std::string_view bytes, int codePage)
{
    return IsUtf8(bytes) ? std::string(bytes) : Utf8FromUtf16(ScreenTextUtf16(bytes, codePage));
}

std::string ScreenText(std::string_view bytes)
{
    return IsUtf8(bytes) ? std::string(bytes) : ScreenText(bytes, UserLegacyCodePage());
}

std::u16string Utf16FromBytes(std::string_view bytes, const LegacyCodePage& legacy)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(bytes, at, point, Surrogates::Kept);
        if (length > 0) {
            AppendUtf16(text, point);
            at += length;
            continue;
        }
        // A run of bytes that are not UTF-8, a double-byte character's second byte included.
        const std::size_t start = at;
        while (at < bytes.size() && DecodeUtf8(bytes, at, point, Surrogates::Kept) == 0)
            at += legacy.IsLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        text += legacy.Decode(bytes.substr(start, at - start));
    }
    return text;
}

} // namespace optswitch

namespace optswitch {

namespace {

// The user's code page backwards: each character it has, to its byte or double-byte pair.
const std::map<char32_t, std::string>& LegacyEncoding(int codePage)
{
    static std::map<int, std::map<char32_t, std::string>> tables;
    auto& table = tables[codePage];
    if (!table.empty())
        return table;
    const CodePageDecoder decoder(codePage);
    const auto add = [&](std::string bytes) {
        const std::u16string decoded = decoder.Decode(bytes);
        if (decoded.size() == 1 && decoded[0] != u'\xFFFD')
            table.emplace(decoded[0], std::move(bytes));
    };
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        if (!decoder.IsLeadByte(static_cast<unsigned char>(lead))) {
            add(std::string(1, static_cast<char>(lead)));
            continue;
        }
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            add(std::string {static_cast<char>(lead), static_cast<char>(trail)});
    }
    return table;
}

} // namespace

bool OtherBytesShowAs(std::string_view shown)
{
    // U+FFFD stands for bytes that could not be read: any of them.
    if (shown.find("\xEF\xBF\xBD") != std::string_view::npos)
        return true;
    // The same characters written in the user's code page, where it has them all.
    const auto& encoding = LegacyEncoding(UserLegacyCodePage());
    std::string legacy;
    for (std::size_t at = 0; at < shown.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(shown, at, point);
        if (length == 0)
            return false;
        at += length;
        if (point < 0x80) {
            legacy += static_cast<char>(point);
            continue;
        }
        const auto found = encoding.find(point);
        if (found == encoding.end())
            return false;
        legacy += found->second;
    }
    // Bytes that are UTF-8 show as themselves, not as `shown`.
    return !IsUtf8(legacy) && ScreenText(legacy) == shown;
}

} // namespace optswitch
