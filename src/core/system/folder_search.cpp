// SPDX-License-Identifier: MIT
#include "core/system/folder_search.h"

#include "core/system/file_system.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#ifdef _WIN32
#include "core/system/wide_text.h"

#include <windows.h>
#else
#include <filesystem>
#endif

namespace optswitch {

namespace {

unsigned char Lower(unsigned char c)
{
    return static_cast<unsigned char>(std::tolower(c));
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
        [&](char x, char y) { return Lower(x) == Lower(y); });
    if (mismatch.first == a.end() || mismatch.second == b.end()) {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
    return Lower(*mismatch.first) < Lower(*mismatch.second);
}

#ifdef _WIN32

// The system's own search matches names without regard to letter case; so does ours.
bool StartsWith(const std::string& name, const std::string& prefix)
{
    return name.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), name.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Calls onEntry(name, attributes) for every entry of `folder` but "." and "..".
template <class OnEntry>
void ForEachEntry(const std::string& folder, OnEntry&& onEntry)
{
    const std::wstring pattern = WidePath(folder + "*");
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
        FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            onEntry(Utf8Text(name), entry.dwFileAttributes);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// The folders in `folder`: entries with the directory flag that are neither hidden nor system
// entries. A link to a folder carries the directory flag as well and counts.
std::vector<std::string> FoldersIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    ForEachEntry(folder, [&](std::string name, DWORD attributes) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            && name.front() != '.' && StartsWith(name, prefix))
            names.push_back(std::move(name));
    });
    return names;
}

#else

std::vector<std::string> FoldersIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return names;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.' || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The entry knows its type from the listing; only a symlink costs a look at its target.
        std::error_code typeError;
        if (entry.is_directory(typeError))
            names.push_back(std::move(name));
    }
    return names;
}

#endif

} // namespace

std::vector<std::string> EntryNames(const std::string& folder)
{
    std::vector<std::string> names;
#ifdef _WIN32
    ForEachEntry(folder, [&](std::string name, DWORD) { names.push_back(std::move(name)); });
#else
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
#endif
    return names;
}

std::vector<std::string> SearchFolders(const std::string& pattern)
{
    std::string base = pattern;
    if (!base.empty() && base.back() == '*')
        base.pop_back();
    const auto separator = base.find_last_of(files::PathSeparators);
    const std::string folder = separator == std::string::npos ? std::string("./") : base.substr(0, separator + 1);
    const std::string prefix = separator == std::string::npos ? base : base.substr(separator + 1);

    std::vector<std::string> names = FoldersIn(folder, prefix);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

} // namespace optswitch
