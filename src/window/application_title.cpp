// SPDX-License-Identifier: MIT
#include "window/application_title.h"

#include <cctype>

namespace optswitch {

std::string ApplicationTitle(const std::string& programFileName)
{
    // Without a ".", npos keeps the whole name; a leading "." leaves an empty title.
    std::string title = programFileName.substr(0, programFileName.find('.'));
    // The first character keeps its own case.
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

} // namespace optswitch
