// SPDX-License-Identifier: MIT
#include "core/system/user_folder.h"

#include "core/system/environment.h"
#include "core/paths.h"

namespace optswitch {

namespace {

std::string WithSeparator(std::string folder, char separator)
{
    // An empty folder stays empty, so an unset variable yields no path, and a trailing separator
    // of either kind is kept as it is.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += separator;
    return folder;
}

} // namespace

std::string UserSettingsFolder()
{
#ifdef _WIN32
    return WithSeparator(EnvironmentVariable("APPDATA"), '\\');
#else
    const std::string configHome = EnvironmentVariable("XDG_CONFIG_HOME");
    // IsAbsolutePath is false for an empty value, so an unset, empty or relative XDG_CONFIG_HOME
    // falls through to HOME.
    if (IsAbsolutePath(configHome))
        return WithSeparator(configHome, '/');
    const std::string home = EnvironmentVariable("HOME");
    // A HOME of "/home/a" gives "/home/a/.config/", and an empty HOME gives an empty string.
    return home.empty() ? std::string() : WithSeparator(home, '/') + ".config/";
#endif
}

} // namespace optswitch
