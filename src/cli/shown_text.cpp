// SPDX-License-Identifier: MIT
#include "cli/shown_text.h"

namespace optswitch::cli {

namespace {

// ShownText's UTF-8 with control characters (and backslashes, with `backslash`) as escapes.
std::string Escaped(const std::string& text, bool backslash)
{
    std::string escaped;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const char* named = nullptr;
        switch (c) {
        case '\a': named = "\\a"; break;
        case '\b': named = "\\b"; break;
        case '\t': named = "\\t"; break;
        case '\n': named = "\\n"; break;
        case '\v': named = "\\v"; break;
        case '\f': named = "\\f"; break;
        case '\r': named = "\\r"; break;
        default: break;
        }
        if (named) {
            escaped += named;
        } else if (code < 0x20 || code == 0x7F) {
            escaped += '\\';
            escaped += static_cast<char>('0' + (code >> 6));
            escaped += static_cast<char>('0' + ((code >> 3) & 7));
            escaped += static_cast<char>('0' + (code & 7));
        } else if (c == '\\' && backslash) {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string ShownName(std::string_view bytes)
{
    return Escaped(ShownText(bytes), true);
}

std::string ShownError(std::string_view bytes)
{
    return Escaped(ShownText(bytes), false);
}

} // namespace optswitch::cli
