// SPDX-License-Identifier: MIT
#include "core/system/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include "core/utf8.h"

#include <windows.h>
#endif

namespace optswitch {

// Reads the variable through the wide Windows call and converts it to UTF-8; elsewhere it returns
// getenv's bytes, and an unset variable gives an empty string.
std::string EnvironmentVariable(const char* name)
{
#ifdef _WIN32
    std::wstring wideName;
    for (const char* c = name; *c; ++c)
        wideName += static_cast<wchar_t>(static_cast<unsigned char>(*c)); // names are ASCII
    // Starts with room for 256 wide characters, so a longer value costs one more call.
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        // A count below the buffer size means the value fit, and the count leaves out the null:
        // "abc" gives 3, and the buffer is cut to 3.
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        // For a 300-character value the first call returns 301 and the buffer grows to 301; the
        // second call returns 300, which is below 301.
        value.resize(length); // too small: `length` counts the terminating null
    }
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), value.size()));
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

} // namespace optswitch
