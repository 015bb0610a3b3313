#pragma once

#include <string>
#include <string_view>

namespace optswitch::cli {

// Text from files and folder names as optswitch-cli shows it to people, in UTF-8: bytes that are
// valid UTF-8 as they are, other bytes read in the legacy Windows code page of the user's language
// (see display_encoding.h). Only for what people read: names passed on to files stay bytes.
std::string ShownText(std::string_view bytes);

// The same, from a given code page; a byte the code page has no character for shows as U+FFFD.
std::string ShownText(std::string_view bytes, int codePage);

} // namespace optswitch::cli
