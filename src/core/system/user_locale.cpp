// SPDX-License-Identifier: MIT
#include "core/system/user_locale.h"

#include "core/legacy_code_page.h"

#include "core/system/environment.h"

#ifdef _WIN32
#include "core/utf8.h"

#include <windows.h>
#endif

namespace optswitch {

std::string UserLocaleName()
{
#ifdef _WIN32
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1)
        return {};
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(length - 1)));
#else
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = EnvironmentVariable(variable);
        if (!value.empty())
            return value;
    }
    return {};
#endif
}

} // namespace optswitch

namespace optswitch {

// The user's legacy code page comes from the system's locale, so it is answered here; the mapping
// from a locale name to its code page is plain text work (LegacyCodePageOf).
int UserLegacyCodePage()
{
    return LegacyCodePageOf(UserLocaleName());
}

} // namespace optswitch
