// SPDX-License-Identifier: MIT
#include "core/system/state_folder.h"

#include "core/system/environment.h"
#include "core/errors.h"
#include "core/paths.h"

#include "core/system/file_sync.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace optswitch::files {

std::string StateFolder(bool create)
{
#ifdef _WIN32
    std::string base = EnvironmentVariable("LOCALAPPDATA");
    std::string folder = base.empty() ? std::string() : base + "\\optswitch\\";
#else
    std::string base = EnvironmentVariable("XDG_STATE_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = EnvironmentVariable("HOME");
        base = home.empty() ? std::string() : home + "/.local/state";
    }
    std::string folder = base.empty() ? std::string() : base + "/optswitch/";
#endif
    if (folder.empty())
        ThrowCreateError("optswitch state folder", "No home folder is set");
    if (!create)
        return folder;
    // Every level that is made here is the user's alone (0700, as the state folder should be) and
    // is synced into its parent before anything is put in it: a journal in a folder that a power
    // loss takes back with it would protect nothing.
    namespace fs = std::filesystem;
    std::vector<fs::path> made;
    std::error_code error;
    for (fs::path level = FileSystemPath(folder).parent_path(); !level.empty() && !fs::exists(level, error);
         level = level.parent_path()) {
        made.push_back(level);
        if (level == level.parent_path())
            break;
    }
    fs::create_directories(FileSystemPath(folder), error);
    if (error)
        ThrowCreateError(folder, error.message());
    for (auto level = made.rbegin(); level != made.rend(); ++level) {
        fs::permissions(*level, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
            ThrowCreateError(folder, error.message());
        const std::u8string parent = level->parent_path().u8string() + u8"/";
        if (!SyncFolder(std::string(reinterpret_cast<const char*>(parent.data()), parent.size())))
            ThrowCreateError(folder, errno);
    }
    return folder;
}

} // namespace optswitch::files
