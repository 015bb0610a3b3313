// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace optswitch {

// A modal message box owned by `owner` with the error icon and a single OK button; the text is
// shown as it stands (a message box has no markup).
void ShowErrorBox(HWND owner, const std::wstring& caption, const std::wstring& text);

// The application's title, which captions the default error display: the program file's name up
// to its first ".", every letter after the first in lower case.
std::wstring ApplicationTitleText();

} // namespace optswitch
