// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// The title a program without one of its own carries: its file name up to the first ".", every
// letter after the first in lower case ("OPTSWITCH.EXE" -> "Optswitch").
std::string ApplicationTitle(const std::string& programFileName);

} // namespace optswitch
