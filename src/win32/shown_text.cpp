// SPDX-License-Identifier: MIT
#include "win32/shown_text.h"

#include "core/screen_text.h"
#include "core/utf8.h"
#include "window/visible_character.h"

namespace optswitch {

namespace {

// Reinterprets the UTF-16 units as 16-bit wchar_t without converting them.
std::wstring Wide(const std::u16string& text)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

} // namespace

std::wstring ShownText(const std::string& bytes, unsigned codePage)
{
    return Wide(ScreenTextUtf16(bytes, static_cast<int>(codePage)));
}

std::wstring ShownText(const std::string& bytes)
{
    return Wide(ScreenTextUtf16(bytes));
}

std::string Utf8(const std::wstring& text)
{
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// Maps each UTF-16 unit on its own, so a surrogate half reaches VisibleCharacter by itself and the
// length of the text is kept.
std::wstring ShownName(const std::string& bytes)
{
    std::wstring text = ShownText(bytes);
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(VisibleCharacter(static_cast<char32_t>(c)));
    return text;
}

// The '&' is doubled after the mapping, so "A&B" becomes "A&&B", which a control draws as "A&B".
std::wstring ShownCaption(const std::string& bytes)
{
    std::wstring caption;
    for (const wchar_t c : ShownName(bytes)) {
        caption += c;
        if (c == L'&')
            caption += L'&';
    }
    return caption;
}

} // namespace optswitch
