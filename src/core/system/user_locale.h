// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// The name of the locale that decides how the user's text is written ("hu_HU.UTF-8", "hu-HU"):
// on POSIX the first of LC_ALL, LC_CTYPE and LANG that is set and not empty (the character type,
// never LC_MESSAGES, which only picks the language of messages); on Windows the user's locale.
// Empty when there is none.
std::string UserLocaleName();

} // namespace optswitch
