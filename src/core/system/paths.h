// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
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

// A path as std::filesystem and the standard streams take it. On Windows they would read a
// narrow string in the ANSI code page, which holds few names; the path is given to them in UTF-16.
std::filesystem::path FileSystemPath(const std::string& path);

// Whether the system would take a name, used as one folder or file name, for something other than
// an ordinary entry of that folder: on Windows a name holding ":" (a stream of another file) or a
// device name such as "NUL", "CON" or "COM1", with or without an extension. Never on POSIX.
bool IsDeviceOrStreamName(const std::string& name);

} // namespace optswitch
