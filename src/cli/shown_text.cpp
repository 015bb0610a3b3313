// SPDX-License-Identifier: MIT
#include "cli/shown_text.h"

namespace optswitch::cli {

namespace {

constexpr char Hex[] = "0123456789abcdef";

// ShownText's UTF-8 with control characters (and backslashes, with `backslash`) as escapes.
std::string Escaped(const std::string& text, bool backslash)
{
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto code = static_cast<unsigned char>(c);
        // The C1 controls (U+0080 to U+009F: C2 80 to C2 9F), NEL (U+0085) among them, and the
        // line and paragraph separators (U+2028, U+2029: E2 80 A8, E2 80 A9) break a line for some
        // terminals, editors and languages: written as \uXXXX, so that a name stays on its line.
        const std::string_view rest = std::string_view(text).substr(at);
        if (rest.size() >= 2 && code == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0) {
            escaped += "\\u00";
            escaped += Hex[static_cast<unsigned char>(rest[1]) >> 4];
            escaped += Hex[rest[1] & 0xF];
            at += 1;
            continue;
        }
        if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
            escaped += rest[2] == '\xA8' ? "\\u2028" : "\\u2029";
            at += 2;
            continue;
        }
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
