// SPDX-License-Identifier: MIT
#include "qt/shown_text.h"

#include "core/screen_text.h"

namespace {

QString FromUtf16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

} // namespace

// Both overloads hand the bytes to the core's conversion and only wrap its UTF-16 result in a
// QString.
QString ShownText(const std::string& bytes, int codePage)
{
    return FromUtf16(optswitch::ScreenTextUtf16(bytes, codePage));
}

QString ShownText(const std::string& bytes)
{
    return FromUtf16(optswitch::ScreenTextUtf16(bytes));
}
