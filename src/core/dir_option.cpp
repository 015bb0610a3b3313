// SPDX-License-Identifier: MIT
#include "core/dir_option.h"

#include <string_view>

namespace optswitch {

bool TakeDirOption(int argc, char* argv[], int& i, std::optional<std::string>& dir)
{
    const std::string_view word = argv[i];
    const std::size_t equals = word.find('=');
    // With no "=", substr takes the whole word, so only "--dir" or "--dir=..." passes here;
    // "--directory" does not.
    if (word.substr(0, equals) != "--dir")
        return false;
    // The next word is taken unless it starts with "-" and is longer than that, so a lone "-" is
    // read as a folder.
    std::string_view folder;
    if (equals != std::string_view::npos)
        folder = word.substr(equals + 1);
    else if (i + 1 < argc && !(argv[i + 1][0] == '-' && argv[i + 1][1] != '\0'))
        folder = argv[++i];
    if (dir)
        throw UsageError("--dir is given twice");
    if (folder.empty())
        throw UsageError("--dir needs a folder");
    dir = std::string(folder);
    return true;
}

} // namespace optswitch
