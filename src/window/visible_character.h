// SPDX-License-Identifier: MIT
#pragma once

namespace optswitch {

// The character a window shows for `c`: a control character (a newline or an escape in a folder
// name or a caption) as a symbol of its own, so that one name stays one line and shows what it
// holds; any other character as it is. The symbols are those the IBM PC drew for the control
// characters (code page 437: LF as U+25D9, ESC as U+2190, DEL as U+2302), which the fonts that
// systems show text in by default all have (Windows' core fonts, DejaVu); the pictures of Unicode's
// Control Pictures block are missing from them and showed as empty boxes. NUL, which the IBM PC
// drew blank, is shown as U+00A4.
constexpr char32_t VisibleCharacter(char32_t c)
{
    constexpr char32_t Symbols[32] {0x00A4, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,
        0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    if (c < 0x20)
        return Symbols[c];
    if (c == 0x7F)
        return 0x2302;
    return c;
}

} // namespace optswitch
