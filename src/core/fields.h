// SPDX-License-Identifier: MIT
#pragma once

#include "core/byte_words.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace optswitch {

// The four rules that cut every line of "config.ini" and of a profile file into its fields.
// Each is a pure function of one line; a missing start delimiter gives an empty field.

// Up to the first "=" (the whole line without one), with every byte <= 32 trimmed from both ends.
// A UTF-8 byte-order mark at the line's start (the first line of a file saved "with BOM") is no
// part of the key either.
std::string GetKey(std::string_view line);
// After the first double quote, up to the next double quote or the end of the line.
std::string GetValue(std::string_view line);
// After the first double quote, up to the next comma or the end of the line.
std::string GetOptionKey(std::string_view line);
// After the first comma, up to the next double quote or the end of the line.
std::string GetOptionCaption(std::string_view line);

// The same fields as views into the line, for the hot loops that read profile files.
std::string_view KeyOf(std::string_view line);
std::string_view ValueOf(std::string_view line);

// Whether the line's value (ValueOf) is "1", the one value that reads as on; one look for the
// first double quote, for the loops that ask it of every option line.
inline bool ValueIsOn(std::string_view line)
{
    // The quote of most option lines is among their first eight bytes, which one look at a word
    // finds for less than a call that searches.
    std::size_t quote = std::string_view::npos;
    if (line.size() >= 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data(), 8);
        const std::uint64_t hits = byte_words::BytesEqualTo(word, '"');
        quote = hits != 0 ? static_cast<std::size_t>(__builtin_ctzll(hits)) / 8 : line.find('"', 8);
    } else {
        quote = line.find('"');
    }
    return quote != std::string_view::npos && quote + 1 < line.size() && line[quote + 1] == '1'
        && (quote + 2 == line.size() || line[quote + 2] == '"');
}

// The UTF-8 byte-order mark the line starts with, or an empty view: a rewritten line keeps it, so
// the file keeps its bytes.
std::string_view ByteOrderMarkOf(std::string_view line);

} // namespace optswitch
