// SPDX-License-Identifier: MIT
#pragma once

#include "core/system/system.h"

#include <string>

namespace optswitch {

// A mark of how far a save of the file at `path` has come: the sizes and times of the file and of
// every side file of a save of it (its temporary file, an in-place save's side file and journal).
// A waiting save compares two marks to tell a holder that is still writing from one that is stuck.
std::string SaveProgressMark(const std::string& path, files::System& system);

} // namespace optswitch
