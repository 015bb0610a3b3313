// SPDX-License-Identifier: MIT
#pragma once

#include "core/dir_option.h"

#include <optional>
#include <string>

namespace optswitch {

struct WindowArguments {
    std::optional<std::string> dir; // --dir FOLDER: the folder that holds "config.ini"
    bool help = false;
    bool version = false;
};

using WindowUsageError = UsageError;

// Reads the window program's command line. With `passUnknown`, Qt's own options (-platform xcb,
// -display :1 ...) are left alone for Qt; without, they are a usage error too. Any other argument
// it does not know is a usage error. Throws WindowUsageError.
WindowArguments ParseWindowArguments(int argc, char* argv[], bool passUnknown);

// The start of both window programs' main(): reads the command line into `arguments`; prints the
// help or the version on standard output, or a usage error with the usage on standard error. Returns
// the exit status when the program is to end there (0, or 2 for a usage error), else nothing.
std::optional<int> ReadWindowArguments(int argc, char* argv[], bool passUnknown, WindowArguments& arguments);

extern const char* const WindowUsage;
extern const char* const WindowHelp;

} // namespace optswitch
