#pragma once

#include <string>
#include <string_view>

namespace optswitch::cli {

// A JSON string literal for a byte string. Valid UTF-8 passes as it is; a byte that is not part of
// valid UTF-8 is written as the character of the same number (\u00XX), so nothing is dropped.
std::string JsonString(std::string_view bytes);

} // namespace optswitch::cli
