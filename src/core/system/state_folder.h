// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch::files {

// The user's own folder for this program's state, ending in its separator, created when missing:
// $XDG_STATE_HOME/optswitch/ (by default ~/.local/state/optswitch/), %LOCALAPPDATA%\optswitch\ on
// Windows. Creates it when missing and `create` is set; throws the create error when it cannot be made.
std::string StateFolder(bool create = true);

} // namespace optswitch::files
