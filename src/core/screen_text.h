// SPDX-License-Identifier: MIT
#pragma once

#include "core/legacy_code_page.h"

#include <string>
#include <string_view>

// Bytes for the screen: how a name, caption or message is shown to people by the window (Qt and
// Win32) and by optswitch-cli. The bytes themselves are never changed: every file is reached by
// them as they are; only what the user reads is decoded. Text that is valid UTF-8 shows as UTF-8;
// any other text shows read in the legacy code page of the user's language (legacy_code_page.h).
namespace optswitch {

// The shown text, in UTF-8 and in UTF-16, read in the user's code page or in a given one.
std::string ScreenText(std::string_view bytes);
std::string ScreenText(std::string_view bytes, int codePage);
std::u16string ScreenTextUtf16(std::string_view bytes);
std::u16string ScreenTextUtf16(std::string_view bytes, int codePage);

// Bytes to UTF-16 for the system's file functions: each piece that is UTF-8 (WTF-8, so a lone
// surrogate of an NTFS name comes back) as UTF-8, each run of bytes that is not (a folder name
// written in the legacy code page) read in `legacy`, so a path made of both kinds still names the
// right file.
std::u16string Utf16FromBytes(std::string_view bytes, const LegacyCodePage& legacy);

// Whether other bytes than `shown`'s own show on screen as the UTF-8 text `shown`: a name in the
// user's legacy code page, or any bytes where `shown` holds U+FFFD, which stands for bytes that
// could not be read. A text typed or pasted as such cannot tell which of those names it means.
bool OtherBytesShowAs(std::string_view shown);

} // namespace optswitch
