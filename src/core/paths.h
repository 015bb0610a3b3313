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

namespace optswitch::files {

// The characters that end a folder in a path: "/" on POSIX, "/" and "\\" on Windows.
extern const char* const PathSeparators;

// The folder part of a path, ending in its separator ("./" for a bare name).
inline std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of(PathSeparators);
    return separator == std::string::npos ? std::string("./") : path.substr(0, separator + 1);
}

// Lets a write past the file size limit fail instead of ending the process: a program calls it
// once at its start.
void KeepRunningPastFileSizeLimit();

} // namespace optswitch::files
