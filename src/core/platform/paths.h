#pragma once

#include <string>

namespace optswitch {

// The folder of the running program, ending in the path separator.
std::string ProgramFolder();

// A path composed by plain concatenation, as "config.ini" writes them, in the form the system
// opens: on POSIX every backslash is a path separator, so a configuration written for Windows
// ("Profiles\") works unchanged.
std::string NativePath(std::string path);

} // namespace optswitch
