#pragma once

#include "core/text/screen_text.h"

#include <string>
#include <string_view>

namespace optswitch::cli {

// Text from files and folder names as optswitch-cli shows it to people, in UTF-8 (see
// screen_text.h). Only for what people read: names passed on to files stay bytes.
inline std::string ShownText(std::string_view bytes)
{
    return ScreenText(bytes);
}

} // namespace optswitch::cli
