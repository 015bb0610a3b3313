// SPDX-License-Identifier: MIT
#include "core/wide_text.h"

#ifdef _WIN32
#include "core/system/code_page_decoder.h"

#include <vector>
#include <windows.h>
#endif

namespace optswitch {

#ifdef _WIN32

std::wstring WideText(std::string_view bytes)
{
    static const CodePageDecoder legacy(UserLegacyCodePage());
    const std::u16string text = Utf16FromBytes(bytes, legacy);
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::string Utf8Text(std::wstring_view text)
{
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

namespace {

// The full form of `path` as the system would make it; the path itself when that fails.
std::wstring SystemFullPath(const std::wstring& path)
{
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// Splits off the root of an absolute path in "\\" form: "C:\", or "\\server\share\" of a UNC
// path; empty when the path has no such root.
std::wstring RootOf(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return path.substr(0, 3);
    if (path.rfind(L"\\\\", 0) == 0) {
        const auto server = path.find(L'\\', 2);
        const auto share = server == std::wstring::npos ? std::wstring::npos : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path + L"\\" : path.substr(0, share + 1);
    }
    return std::wstring();
}

} // namespace

std::wstring WidePath(const std::string& path)
{
    std::wstring wide = WideText(path);
    for (auto& c : wide)
        if (c == L'/')
            c = L'\\';
    if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    // The system's own full form resolves the current folder and drive, but it also drops dots and
    // spaces at the end of every name, and then names another entry than the one listed ("trail."
    // would become "trail"). It is used for the root alone; the names are taken as they are, "."
    // and ".." resolved.
    const std::wstring system = SystemFullPath(wide);
    if (system.rfind(L"\\\\.\\", 0) == 0)
        return system; // a device: no prefix
    std::wstring absolute = wide;
    if (RootOf(absolute).empty()) {
        // Relative to the current folder, or to the current drive's root ("\..."), or a drive's
        // current folder ("C:..."): the system's form of that start, then the rest as written.
        const bool driveRelative = absolute.size() >= 2 && absolute[1] == L':';
        const bool rooted = !absolute.empty() && absolute[0] == L'\\';
        const std::wstring start = driveRelative ? absolute.substr(0, 2) + L"." : rooted ? std::wstring(L"\\")
                                                                                         : std::wstring(L".");
        const std::wstring rest = driveRelative ? absolute.substr(2) : absolute;
        absolute = SystemFullPath(start);
        if (RootOf(absolute).empty())
            return L"\\\\?\\" + system;
        if (rooted)
            absolute = RootOf(absolute);
        if (absolute.back() != L'\\')
            absolute += L'\\';
        absolute += rest;
    }
    const std::wstring root = RootOf(absolute);
    std::wstring result = root;
    std::vector<std::size_t> starts; // where each name kept in `result` begins
    for (std::size_t at = root.size(); at <= absolute.size();) {
        std::size_t end = absolute.find(L'\\', at);
        if (end == std::wstring::npos)
            end = absolute.size();
        const std::wstring_view name(absolute.data() + at, end - at);
        if (name == L"..") {
            if (!starts.empty()) {
                result.resize(starts.back());
                starts.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            starts.push_back(result.size());
            result.append(name);
            result += L'\\';
        }
        at = end + 1;
    }
    // A path that ended in a separator keeps it, as a folder's path does.
    if (!starts.empty() && absolute.back() != L'\\')
        result.pop_back();
    if (result.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + result.substr(2);
    return L"\\\\?\\" + result;
}

#endif

} // namespace optswitch
