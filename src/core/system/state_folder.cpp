// SPDX-License-Identifier: MIT
#include "core/system/state_folder.h"

#include "core/system/errors.h"
#include "core/system/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace optswitch::files {

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string StateFolder(bool create)
{
#ifdef _WIN32
    std::string base = Variable("LOCALAPPDATA");
    const std::string folder = base.empty() ? std::string() : base + "\\optswitch\\";
#else
    std::string base = Variable("XDG_STATE_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = Variable("HOME");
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
