// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace optswitch::cli {

// A JSON string literal for a byte string, lossless and unambiguous. Valid UTF-8 passes as it is;
// each byte that is not part of valid UTF-8 is written as \udcXX, XX being the byte's value: a
// lone low surrogate, which no character of valid UTF-8 can be, so the escape never stands for
// a real character. (The same convention as Python's "surrogateescape": a Python script turns the
// string back into the name's bytes with os.fsencode or .encode("utf-8", "surrogateescape").)
std::string JsonString(std::string_view bytes);

} // namespace optswitch::cli
