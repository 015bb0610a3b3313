// SPDX-License-Identifier: MIT
#include "cli/json_text.h"

#include "core/utf8.h"

#include <cstdio>

namespace optswitch::cli {

namespace {

std::string Escaped(unsigned code)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    return text;
}

} // namespace

std::string JsonString(std::string_view bytes)
{
    std::string json = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            json += Escaped(0xDC00u + static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        if (length > 1) {
            json.append(bytes.substr(i, length));
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            json += Escaped(static_cast<unsigned char>(c));
        } else {
            json += c;
        }
        i += length;
    }
    return json + "\"";
}

} // namespace optswitch::cli
