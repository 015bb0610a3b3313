#include "core/system/wide_text.h"

#ifdef _WIN32
#include "core/system/code_page_decoder.h"

#include <windows.h>
#endif

namespace optswitch {

#ifdef _WIN32

std::wstring WideText(std::string_view bytes)
{
    static const CodePageDecoder legacy(UserLegacyCodePage());
    const std::u16string text = Utf16FromBytes(bytes, legacy);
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
