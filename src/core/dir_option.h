// SPDX-License-Identifier: MIT
#pragma once

// What the command lines of the window and of optswitch-cli share: the usage error, and the
// --dir FOLDER option that names the folder "config.ini" is read from. Both programs read their
// few words by hand: a general parser's set-up costs more than the rest of a short run.

#include <optional>
#include <stdexcept>
#include <string>

namespace optswitch {

// A command line that does not say what to do: the program prints its usage and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads --dir at argv[i], as "--dir FOLDER" (then `i` moves on to the folder) or "--dir=FOLDER";
// returns false, and reads nothing, when argv[i] is another word. A folder that begins with "-"
// is given as --dir=FOLDER, since "--dir --json" means a --dir without its folder. Throws
// UsageError "--dir needs a folder" (none, or an empty one) and "--dir is given twice".
bool TakeDirOption(int argc, char* argv[], int& i, std::optional<std::string>& dir);

} // namespace optswitch
