// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// The folder where programs keep their settings for this user, ending in a separator: on Windows
// %APPDATA%\ (read through the wide functions, so any user name works); elsewhere
// $XDG_CONFIG_HOME/, or ~/.config/ when XDG_CONFIG_HOME is unset, empty or not an absolute path.
// Empty when the environment names no such folder.
std::string UserSettingsFolder();

} // namespace optswitch
