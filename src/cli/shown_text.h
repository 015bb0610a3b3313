#pragma once

#include <string>
#include <string_view>

namespace optswitch::cli {

// Text from files and folder names as optswitch-cli shows it to people, in UTF-8: bytes that are
// valid UTF-8 as they are, other bytes read in the legacy Windows code page of the user's language
// (see display_encoding.h). Only for what people read: names passed on to files stay bytes.
std::string ShownText(std::string_view bytes);

// A name, key or caption in the human output: ShownText with each control character and each
// backslash as an escape, as "ls -b" writes them ("\n", "\t", "\033", "\\"), so that one name
// stays one line (or one column) and can be told from a look-alike. --json keeps the bytes.
std::string ShownName(std::string_view bytes);

// An error's text for standard error: ShownText with control characters as escapes, so that an
// error stays one line; backslashes stay (they are Windows paths' separators).
std::string ShownError(std::string_view bytes);

// The same, from a given code page; a byte the code page has no character for shows as U+FFFD.
std::string ShownText(std::string_view bytes, int codePage);

} // namespace optswitch::cli
