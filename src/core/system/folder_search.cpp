// SPDX-License-Identifier: MIT
#include "core/system/folder_search.h"
#include "core/paths.h"

#include "core/system/file_system.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#include "core/wide_text.h"

#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace optswitch {

namespace {

// ASCII letters only, whatever the program's locale (the window's toolkit sets the user's): the
// order is the same in both programs and under every locale.
unsigned char Lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = Lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b; // the same but for letter case: byte for byte
}

// Sorts by LessIgnoringCase. Each name is first given a key of its first eight letters folded,
// so that nearly every comparison of ten thousand names is one compare of two integers, with no
// string moved; only names that agree in those eight letters are compared whole.
void SortIgnoringCase(std::vector<std::string>& names)
{
    struct Entry {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Entry> entries(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < names[i].size() ? Lower(static_cast<unsigned char>(names[i][k])) : 0u);
        entries[i] = {head, static_cast<std::uint32_t>(i)};
    }
    // A name holds no NUL byte, so the 0 past its end sorts it before every longer name it begins.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return a.head != b.head ? a.head < b.head : LessIgnoringCase(names[a.index], names[b.index]);
    });
    // The names are put in that order where they are, each cycle of the order swapped round in
    // turn: no second list of ten thousand names to make room for.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t at = i;
        while (entries[at].index != i) {
            const std::size_t from = entries[at].index;
            std::swap(names[at], names[from]);
            entries[at].index = static_cast<std::uint32_t>(at);
            at = from;
        }
        entries[at].index = static_cast<std::uint32_t>(at);
    }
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
    DIR* const listing = opendir(folder.c_str());
    if (!listing)
        return names;
    // Where the file system counts a folder's sub-folders in its links (ext4, XFS), the list is
    // made as large as it will be at once, not moved as it grows to ten thousand names.
    struct stat folderFacts;
    if (fstat(dirfd(listing), &folderFacts) == 0 && folderFacts.st_nlink > 2)
        names.reserve(std::min<std::size_t>(folderFacts.st_nlink - 2, std::size_t {1} << 20));
    for (;;) {
        errno = 0;
        const dirent* const entry = readdir(listing);
        if (!entry)
            break;
        const char* const name = entry->d_name;
        if (name[0] == '.' || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        // The listing tells an entry's type; only a link (or a file system that does not say)
        // costs a look at what it names.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isFolder = fstatat(dirfd(listing), name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder)
            names.emplace_back(name);
    }
    if (errno != 0)
        names.clear(); // the listing broke off: a folder that cannot be read yields no names
    closedir(listing);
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
    // Straight from the folder's descriptor: an open, the reads and a close, where a directory
    // stream adds an fstat and two fcntl (a save lists its file's folder each time).
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return names;
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t count = ::getdents64(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        for (ssize_t at = 0; at < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                names.emplace_back(name);
            at += entry->d_reclen;
        }
    }
    ::close(descriptor);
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
    SortIgnoringCase(names);
    return names;
}

} // namespace optswitch
