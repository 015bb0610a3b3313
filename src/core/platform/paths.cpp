/*
 * Finds the running program's folder, turns backslashes into slashes on POSIX, and tells whether a
 * path is absolute. Each function has a Windows branch and a POSIX branch.
 */
#include "platform/paths.h"

#include <algorithm>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace optswitch {

std::string ProgramFolder()
{
#ifdef _WIN32
    char file[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, file, MAX_PATH);
    std::string folder(file, length);
    // The result keeps its final separator. For example, "C:\app\prog.exe" gives "C:\app\".
    const auto separator = folder.find_last_of("\\\\/:");
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
#else
    // parent_path drops the trailing slash, so the next step puts one back.
    std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
#endif
}

std::string NativePath(std::string path)
{
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

bool IsAbsolutePath(std::string_view path)
{
#ifdef _WIN32
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    // Only a letter and a colon are checked, so "C:name" also counts.
    const bool drive = path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool unc = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    return drive || unc;
#else
    return !path.empty() && path[0] == '/';
#endif
}

} // namespace optswitch
