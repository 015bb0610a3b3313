// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 reader and writer of the program. Text is bytes everywhere; these only tell which
// bytes form UTF-8 characters and convert for the places that need UTF-16 (Windows, Qt).
namespace optswitch {

enum class Surrogates {
    Refused, // strict UTF-8: an encoded surrogate (ED A0 80 ... ED BF BF) is no character
    Kept,    // WTF-8: an encoded surrogate stands for itself, as in a Windows name holding a lone one
};

// The length (1 to 4) of the well-formed sequence that starts at `at`, with its code point in
// `point`; 0 when none starts there (a stray or overlong sequence, a value past U+10FFFF, one cut off
// by the end, or a surrogate unless `surrogates` keeps them).
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& point, Surrogates surrogates = Surrogates::Refused);

// The same length without the code point.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

// Whether all of `bytes` is strict UTF-8.
bool IsUtf8(std::string_view bytes);

void AppendUtf8(std::string& text, char32_t point);
void AppendUtf16(std::u16string& text, char32_t point);

// UTF-16 to UTF-8 bytes; a lone surrogate is written as its own three-byte sequence (WTF-8), so a
// name that Windows can hold comes back unchanged through Utf16FromUtf8.
std::string Utf8FromUtf16(std::u16string_view text);

// UTF-8 (WTF-8 taken as such) to UTF-16; a byte that is part of no sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view bytes);

} // namespace optswitch
