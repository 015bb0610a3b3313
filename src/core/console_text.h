// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace optswitch {

// Makes standard output or standard error (`file`) ready for UTF-8 text, and tells whether it is
// a Windows console, whose text then goes through WriteConsoleText. Output that goes to a file or
// a pipe is the bytes the program writes, exactly (binary mode: no CR added before LF). On other
// systems, whose terminals take UTF-8 as it is, nothing changes and the answer is false.
bool PrepareStandardStream(std::FILE* file);

// Whether `file` is a terminal that a person reads as the text comes (not a Windows console, which
// PrepareStandardStream tells): output for it is not held back.
bool IsTerminal(std::FILE* file);

// Shows UTF-8 text (whole characters) on the Windows console that `file` is, as it is meant: the
// console is written in UTF-16 (WriteConsoleW), whatever its code page. False when it fails.
bool WriteConsoleText(std::FILE* file, std::string_view text);

// The code page that text for people goes out in when standard output is a file or a pipe, as
// Windows' own tools write it there: the console's output code page, or, when the program has no
// console, the ANSI code page (which "code page 0" means to cmd and every other reader then). 0 when standard output is a console, and on
// other systems: the text goes out as UTF-8, as it is.
unsigned RedirectedOutputCodePage();

// UTF-8 text in `codePage` (a Windows code page); false when a character has no place there, in
// which case the system's stand-in ("?") is written for it. On other systems the text as it is.
bool EncodeInCodePage(std::string_view text, unsigned codePage, std::string& bytes);

} // namespace optswitch
