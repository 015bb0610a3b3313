// SPDX-License-Identifier: MIT
#include "qt/visible_controls.h"

#include "window/visible_character.h"

// Maps each UTF-16 code unit of the copy through VisibleCharacter on its own, so the length never
// changes.
QString VisibleControls(QString text)
{
    for (QChar& c : text)
        c = QChar(static_cast<char16_t>(optswitch::VisibleCharacter(c.unicode())));
    return text;
}
