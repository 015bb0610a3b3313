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

// What the program answers to a command line that asks no window: the help, the version, or a
// usage error with the usage; and the exit status it then ends with (0, or 2 for a usage error).
struct EarlyAnswer {
    int status = 0;
    std::string text; // ends in a line break
    bool isError = false;
};

// Reads the command line into `arguments`; returns the answer when the program is to end there,
// else nothing.
std::optional<EarlyAnswer> AnswerWindowArguments(int argc, char* argv[], bool passUnknown, WindowArguments& arguments);

// The start of the Qt window's main(): AnswerWindowArguments, with the answer printed on standard
// output (an error on standard error). Returns the exit status when the program is to end there.
std::optional<int> ReadWindowArguments(int argc, char* argv[], bool passUnknown, WindowArguments& arguments);

extern const char* const WindowUsage;
extern const char* const WindowHelp;

} // namespace optswitch
