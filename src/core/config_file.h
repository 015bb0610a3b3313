// SPDX-License-Identifier: MIT
#pragma once

#include "core/line_list.h"

#include <string>
#include <string_view>

namespace optswitch {

// The lines of "config.ini" as Windows editors save it too: a UTF-8 byte-order mark at the start is
// skipped (it is never part of the first key), and a file in UTF-16 (little or big endian, with its
// byte-order mark, Notepad's "Unicode") is read as text, in UTF-8. Every other file is its bytes.
// Lines end as in every file the program reads (see LineReader). The file is only ever read.
// Throws "Cannot open file ..." when it cannot be read.
LineList ReadConfigLines(const std::string& path);

// The same from the file's bytes.
LineList ConfigLinesOf(std::string_view bytes);

} // namespace optswitch
