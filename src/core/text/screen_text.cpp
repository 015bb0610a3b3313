#include "core/text/screen_text.h"

#include "core/system/code_page_decoder.h"
#include "core/text/utf8.h"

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
