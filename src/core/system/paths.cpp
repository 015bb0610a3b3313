// SPDX-License-Identifier: MIT
#include "core/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#ifdef _WIN32
#include "core/wide_text.h"

#include <windows.h>
#endif

namespace optswitch {

std::string ProgramFolder()
{
#ifdef _WIN32
    // The program may lie deeper than 260 characters: the buffer grows until the name fits.
    std::wstring file(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the full buffer size when it truncates, so only a length below
    // the size means the name fit. For example, a 300-character path fills all 260, the buffer
    // grows to 520, then is cut to 300.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
        // Zero means the call failed, and the program folder is then empty.
        if (length == 0)
            return std::string();
        if (length < file.size()) {
            file.resize(length);
            break;
        }
        file.resize(file.size() * 2);
    }
    // The long-path prefix is removed: \\?\UNC\server\share becomes \\server\share, with eight
    // characters dropped and two put back. The UNC test comes first because its text also begins
    // with the plain prefix.
    if (file.rfind(L"\\\\?\\UNC\\", 0) == 0)
        file = L"\\\\" + file.substr(8);
    else if (file.rfind(L"\\\\?\\", 0) == 0)
        file = file.substr(4);
    const auto separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : Utf8Text(std::wstring_view(file).substr(0, separator + 1));
#else
    // read_symlink without an error_code throws std::filesystem::filesystem_error when the link
    // cannot be read.
    std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    // A program at "/x" gives the parent "/", which already ends in the separator, so none is
    // added.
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
    const bool drive = path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // Either separator counts twice over, so "//server" and "\\server" both qualify.
    const bool unc = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    return drive || unc;
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::filesystem::path FileSystemPath(const std::string& path)
{
#ifdef _WIN32
    return std::filesystem::path(WidePath(path));
#else
    return std::filesystem::path(path);
#endif
}

bool IsDeviceOrStreamName([[maybe_unused]] const std::string& name)
{
#ifdef _WIN32
    if (name.find(':') != std::string::npos)
        return true;
    // The system reads a device name with any extension, and with spaces before it, as the device.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (auto& c : base)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    // The name needs at least four characters, so "COM" alone never passes. "COM1" leaves one
    // digit and is a device, while "COM10" leaves "10", two bytes, and is not.
    if (base.size() >= 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
        const std::string number = base.substr(3);
        // COM0-9 and LPT0-9, and the superscript digits one to three, written in UTF-8.
        return (number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0])))
            || number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    }
#endif
    return false;
}

} // namespace optswitch

namespace optswitch::files {

#ifdef _WIN32
const char* const PathSeparators = "/\\";
#else
const char* const PathSeparators = "/";
#endif

} // namespace optswitch::files
