// SPDX-License-Identifier: MIT
#include "core/system/user_locale.h"

#include "core/system/environment.h"

#ifdef _WIN32
#include "core/text/utf8.h"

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
        const std::string value = EnvironmentVariable(variable);
        if (!value.empty())
            return value;
    }
    return {};
#endif
}

} // namespace optswitch
