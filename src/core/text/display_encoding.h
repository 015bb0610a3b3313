#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How text from files and folder names is shown. The bytes themselves are never changed: every
// file access uses them as they are; only what the user reads is decoded. Text that is valid UTF-8
// shows as UTF-8; other text was most likely written on Windows, in the legacy code page of the
// user's language (a Hungarian "ment\xe9s" is Windows-1250).
namespace optswitch {

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when none does (a stray or
// overlong sequence, a surrogate, a value past U+10FFFF, or one cut off by the end).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

bool IsUtf8(std::string_view bytes);

// The Windows code page for text in a language, from a locale name such as "hu_HU.UTF-8",
// "cs", "sr_RS@latin" or "zh_TW": 1250 for the Central European languages, 1251 Cyrillic, 1253
// Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, 932,
// 936, 949 and 950 for Japanese, Chinese and Korean; 1252 for every other language.
int LegacyCodePageOf(std::string_view locale);

// The user's legacy code page: on Windows the system's ANSI code page, elsewhere the one of the
// language named by the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
int UserLegacyCodePage();

} // namespace optswitch
