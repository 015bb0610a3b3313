// SPDX-License-Identifier: MIT
#pragma once

#include "core/dir_option.h"

#include <optional>
#include <string>
#include <vector>

namespace optswitch::cli {

using optswitch::UsageError;

// optswitch-cli's command line. The options may stand before or after the command; a "--" ends
// them, so every word after it is a command, a profile or KEY=on|off, even one that begins with "-".
// Options begin with "-" on every system; "/?" before any "--" is the one Windows-style word taken,
// as --help.
struct Arguments {
    std::optional<std::string> dir; // --dir FOLDER: the folder that holds "config.ini"
    bool json = false;
    bool all = false;
    bool dryRun = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> words; // the command first, then its profile and KEY=on|off words
};

// Throws UsageError for an unknown option, an option without its value, and a word before the
// command. Whether the words fit the command is for CheckWords.
Arguments ParseArguments(int argc, char* argv[]);

// Throws UsageError, saying which word or option is out of place, when the words and options do
// not fit the command (set checks its KEY=on|off words itself, against config.ini).
void CheckWords(const Arguments& arguments);

} // namespace optswitch::cli
