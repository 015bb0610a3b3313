#pragma once

#include <string>

namespace optswitch {

// Text for the screen from bytes: valid UTF-8 is read as UTF-8 (what the program itself and the
// file system layer make), anything else in the user's legacy code page (a "config.ini" written
// on a Hungarian system is Windows-1250).
std::wstring ShownText(const std::string& bytes);
std::wstring ShownText(const std::string& bytes, unsigned codePage);

// Text from data for one line of a control: each control character as its picture
// (VisibleCharacter), so that a name with a newline stays one entry.
std::wstring ShownName(const std::string& bytes);
// The same for a control's caption, where "&" would mark a keyboard shortcut: it is doubled, so
// that it shows as itself.
std::wstring ShownCaption(const std::string& bytes);

// The legacy ANSI code page of the user's locale (1250 for Hungarian, Czech, Polish ...; 1252 for
// Western languages), whatever the process's own active code page is; 1252 when the locale has none.
unsigned LegacyCodePage();

// UTF-8 bytes of a text from the screen.
std::string Utf8(const std::wstring& text);

} // namespace optswitch
