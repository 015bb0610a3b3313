/*
 * Lists the sub-folders of one folder whose names begin with a prefix taken from a pattern.
 * SearchFolders splits the pattern, reads the folder once through std::filesystem, keeps the
 * directory entries and sorts them with the case-ignoring comparator.
 */
#include "platform/folder_search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace optswitch {

namespace {

// Compares bytes lowered by std::tolower. When one name matches the start of the other, the
// shorter comes first. Names equal but for case fall back to byte order, so "AB" comes before
// "ab".
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const auto lower = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
        [&](char x, char y) { return lower(x) == lower(y); });
    if (mismatch.first == a.end() || mismatch.second == b.end()) {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
    return lower(*mismatch.first) < lower(*mismatch.second);
}

} // namespace

std::vector<std::string> SearchFolders(const std::string& pattern)
{
    // A trailing "*" is dropped and the rest is split after its last separator: "Profiles/Game*"
    // gives folder "Profiles/" and prefix "Game". With no separator the current folder is
    // searched.
    std::string base = pattern;
    if (!base.empty() && base.back() == '*')
        base.pop_back();
#ifdef _WIN32
    const auto slash = base.find_last_of("\\/:");
#else
    const auto slash = base.find_last_of('/');
#endif
    const std::string folder = slash == std::string::npos ? std::string(".") : base.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? base : base.substr(slash + 1);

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
        // An entry whose type cannot be read is treated as no directory and left out.
        if (entry.is_directory(typeError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

} // namespace optswitch
