// SPDX-License-Identifier: MIT
#include "core/utf8.h"

namespace optswitch {

namespace {

// Utf16FromUtf8 writes this character once for each byte that starts no sequence.
constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsSurrogate(char32_t point)
{
    return point >= 0xD800 && point <= 0xDFFF;
}

} // namespace

std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& point, Surrogates surrogates)
{
    // Indices are relative to `at`, which must be below bytes.size() because the lead byte is read
    // unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    std::size_t length;
    char32_t smallest;
    // Leads C0 and C1 are excluded because they could only start overlong two-byte forms. F5 and
    // above are refused because they would start values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
        point = lead & 0x07;
    } else {
        return 0;
    }
    // The subtraction cannot wrap while at < bytes.size(); a sequence cut off by the end returns
    // 0.
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // `smallest` catches overlong three- and four-byte forms: E0 80 80 decodes to 0, which is
    // below 0x800.
    if (point < smallest || point > 0x10FFFF || (surrogates == Surrogates::Refused && IsSurrogate(point)))
        return 0;
    return length;
}

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at)
{
    char32_t point;
    // This uses the default Refused mode, so IsUtf8 rejects WTF-8 surrogates.
    return DecodeUtf8(bytes, at, point);
}

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// The caller must pass a point no higher than 0x10FFFF; a surrogate value is written as a
// three-byte sequence, which is how WTF-8 output comes about.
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

void AppendUtf16(std::u16string& text, char32_t point)
{
    if (point >= 0x10000) {
        point -= 0x10000;
        // For U+1F600: 0x1F600 - 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving D83D, and 0xF600
        // & 0x3FF is 0x200, giving DE00.
        text += static_cast<char16_t>(0xD800 + (point >> 10));
        text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
        text += static_cast<char16_t>(point);
    }
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A pair needs a high unit directly followed by a low one. A lone high or lone low unit
        // falls to the else branch and becomes a three-byte sequence.
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            AppendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::u16string Utf16FromUtf8(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        // Kept lets the three-byte sequence of a lone surrogate return as that same unit.
        const std::size_t length = DecodeUtf8(bytes, at, point, Surrogates::Kept);
        AppendUtf16(text, length > 0 ? point : ReplacementCharacter);
        // Advancing one byte on failure makes "\xff\xfe" produce two U+FFFD, and the next valid
        // sequence is still found.
        at += length > 0 ? length : 1;
    }
    return text;
}

} // namespace optswitch
