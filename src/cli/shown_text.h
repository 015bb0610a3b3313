// SPDX-License-Identifier: MIT
#pragma once

#include "core/screen_text.h"

#include <string>
#include <string_view>

namespace optswitch::cli {

// Text from files and folder names as optswitch-cli shows it to people, in UTF-8 (see
// screen_text.h). Only for what people read: names passed on to files stay bytes.
inline std::string ShownText(std::string_view bytes)
{
    return ScreenText(bytes);
}

// A name, key or caption in the human output: ShownText with each control character and each
// backslash as an escape, as "ls -b" writes them ("\n", "\t", "\033", "\\"), so that one name
// stays one line (or one column) and can be told from a look-alike. --json keeps the bytes.
std::string ShownName(std::string_view bytes);

// An error's text for standard error: ShownText with control characters as escapes, so that an
// error stays one line; backslashes stay (they are Windows paths' separators).
std::string ShownError(std::string_view bytes);

} // namespace optswitch::cli
