#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace optswitch {

struct WindowArguments {
    std::optional<std::string> dir; // --dir FOLDER: the folder that holds "config.ini"
    bool help = false;
    bool version = false;
};

class WindowUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the window program's command line. With `passUnknown`, Qt's own options (-platform xcb,
// -display :1 ...) are left alone for Qt; without, they are a usage error too. Any other argument
// it does not know is a usage error. Throws WindowUsageError.
WindowArguments ParseWindowArguments(int argc, char* argv[], bool passUnknown);

extern const char* const WindowUsage;
extern const char* const WindowHelp;

} // namespace optswitch
