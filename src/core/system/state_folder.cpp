// SPDX-License-Identifier: MIT
#include "core/system/state_folder.h"

#include "core/system/environment.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

#include <filesystem>
#include <system_error>

namespace optswitch::files {

std::string StateFolder(bool create)
{
#ifdef _WIN32
    std::string base = EnvironmentVariable("LOCALAPPDATA");
    const std::string folder = base.empty() ? std::string() : base + "\\optswitch\\";
#else
    std::string base = EnvironmentVariable("XDG_STATE_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = EnvironmentVariable("HOME");
        base = home.empty() ? std::string() : home + "/.local/state";
    }
    const std::string folder = base.empty() ? std::string() : base + "/optswitch/";
#endif
    if (folder.empty())
        ThrowCreateError("optswitch state folder", "No home folder is set");
    if (!create)
        return folder;
    std::error_code error;
    std::filesystem::create_directories(FileSystemPath(folder), error);
    if (error)
        ThrowCreateError(folder, error.message());
    return folder;
}

} // namespace optswitch::files
