#pragma once

#include <string>
#include <string_view>

namespace optswitch {

// The folder of the running program, ending in the path separator.
std::string ProgramFolder();

// A path composed by plain concatenation, as "config.ini" writes them, in the form the system
// opens: on POSIX every backslash is a path separator, so a configuration written for Windows
// ("Profiles\") works unchanged.
std::string NativePath(std::string path);

// Whether a path stands on its own rather than below another folder: on POSIX one that begins
// with "/"; on Windows one with a drive ("C:\...", "C:/...") or a UNC path ("\\server\share").
bool IsAbsolutePath(std::string_view path);

} // namespace optswitch
