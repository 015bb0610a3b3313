#include "win32/shown_text.h"

#include "window/visible_character.h"

#include <windows.h>

namespace optswitch {

namespace {

std::wstring Decoded(const std::string& bytes, unsigned codePage, DWORD flags)
{
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), length);
    return text;
}

} // namespace

unsigned LegacyCodePage()
{
    DWORD codePage = 0;
    const int got = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
        reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR));
    // A locale without an ANSI code page of its own (0, or UTF-8 itself) falls back to Western.
    if (got == 0 || codePage == 0 || codePage == CP_UTF8 || !IsValidCodePage(codePage))
        return 1252;
    return codePage;
}

std::wstring ShownText(const std::string& bytes, unsigned codePage)
{
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0)
        return Decoded(bytes, CP_UTF8, 0);
    return Decoded(bytes, codePage, 0);
}

std::wstring ShownText(const std::string& bytes)
{
    static const unsigned codePage = LegacyCodePage();
    return ShownText(bytes, codePage);
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::wstring ShownName(const std::string& bytes)
{
    std::wstring text = ShownText(bytes);
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(VisibleCharacter(static_cast<char32_t>(c)));
    return text;
}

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
