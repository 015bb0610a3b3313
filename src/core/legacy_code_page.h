// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Text that is not UTF-8 was most likely written on Windows, in the legacy ("ANSI") code page of
// its writer's language: a Hungarian "ment\xe9s" is Windows-1250. This is the one place that says
// which code page that is.
namespace optswitch {

// The Windows code page for text in a language, from a locale name such as "hu_HU.UTF-8", "hu-HU",
// "cs", "sr_RS@latin" or "zh_TW": 1250 for the Central European languages, 1251 Cyrillic, 1253
// Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai, 932,
// 936, 949 and 950 for Japanese, Chinese and Korean; 1252 for every other language.
int LegacyCodePageOf(std::string_view locale);

// The code page of the user's language: the language of the character-type setting (on POSIX the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty; on Windows the user's locale, never
// the process's own ANSI code page, which the program's manifest makes UTF-8).
int UserLegacyCodePage();

// Whether `byte` starts a two-byte character in a double-byte code page (932, 936, 949, 950).
bool IsLeadByte(int codePage, unsigned char byte);

// How the bytes that are not UTF-8 are read: one legacy code page.
class LegacyCodePage {
public:
    virtual ~LegacyCodePage() = default;
    // Whether the byte starts a two-byte character (double-byte code pages only).
    virtual bool IsLeadByte(unsigned char byte) const = 0;
    // The characters of `bytes`; a byte or pair the code page has no character for is U+FFFD.
    virtual std::u16string Decode(std::string_view bytes) const = 0;
};

} // namespace optswitch
