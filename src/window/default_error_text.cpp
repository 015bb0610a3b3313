// SPDX-License-Identifier: MIT
#include "window/default_error_text.h"

namespace optswitch {

std::string DefaultErrorText(const std::string& errorText)
{
    // Compared unsigned, so a UTF-8 last byte gets the dot; a text ending in "." or "!" gets none,
    // one ending in "?" gets one.
    if (!errorText.empty() && static_cast<unsigned char>(errorText.back()) > '.')
        return errorText + ".";
    return errorText;
}

} // namespace optswitch
