// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// Text for the screen from bytes: the core's bytes for the screen (core/text/screen_text.h) as a
// wide string. Valid UTF-8 is read as UTF-8, anything else in the legacy code page of the user's
// language (a "config.ini" written on a Hungarian system is Windows-1250).
std::wstring ShownText(const std::string& bytes);
std::wstring ShownText(const std::string& bytes, unsigned codePage);

// Text from data for one line of a control: each control character as its picture
// (VisibleCharacter), so that a name with a newline stays one entry.
std::wstring ShownName(const std::string& bytes);
// The same for a control's caption, where "&" would mark a keyboard shortcut: it is doubled, so
// that it shows as itself.
std::wstring ShownCaption(const std::string& bytes);

// UTF-8 bytes of a text from the screen.
std::string Utf8(const std::wstring& text);

} // namespace optswitch
