// SPDX-License-Identifier: MIT
#pragma once

namespace optswitch {

// The character a window shows for `c`: a control character (a newline or an escape in a folder
// name or a caption) as its picture from the Control Pictures block (U+2400 + c, U+2421 for DEL),
// so that one name stays one line and shows what it holds; any other character as it is.
constexpr char32_t VisibleCharacter(char32_t c)
{
    if (c < 0x20)
        return 0x2400 + c;
    if (c == 0x7F)
        return 0x2421;
    return c;
}

} // namespace optswitch
