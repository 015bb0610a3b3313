// SPDX-License-Identifier: MIT
#pragma once

#include "core/screen_text.h"
#include "core/utf8.h"

#include <string>
#include <string_view>

// Inside the program every text is a byte string, UTF-8 where it came from the system; Windows
// names files in UTF-16. The conversions themselves live in the text module (utf8.h and
// screen_text.h); these are their use at the Windows system boundary.
namespace optswitch {

// These exist in the Windows build only.
// Bytes to UTF-16 for the wide functions: UTF-8 pieces as UTF-8, every other run of bytes in the
// legacy code page of the user's language (a ROOT or folder name written on a Hungarian Windows is
// Windows-1250), not in the process's ANSI code page, which the manifest makes UTF-8.
std::wstring WideText(std::string_view bytes);
std::string Utf8Text(std::wstring_view text);

// A path in the form the wide file functions take: made absolute, "/" read as "\", "." and ".."
// resolved, and prefixed with "\\?\" so that paths longer than 260 characters work as well.
std::wstring WidePath(const std::string& path);

} // namespace optswitch
