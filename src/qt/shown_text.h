#pragma once

#include <QString>

#include <string>

// Text from files and folder names as the window shows it: bytes that are valid UTF-8 as UTF-8,
// other bytes in the legacy Windows code page of the user's language (see display_encoding.h),
// through Qt's converters. Only what is shown: files are always reached by the bytes themselves.
QString ShownText(const std::string& bytes);

// The same, from a given Windows code page.
QString ShownText(const std::string& bytes, int codePage);

// Qt's name for a Windows code page's converter ("windows-1250", "Shift_JIS" ...).
const char* ConverterName(int codePage);

// The bytes in the user's legacy code page that show as `text`, when there are any that are not
// also its UTF-8 (so that they would show through the code page); empty otherwise.
std::string LegacyBytesOf(const QString& text);
