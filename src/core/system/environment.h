// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// The value of an environment variable as UTF-8 bytes (on POSIX the bytes as they are); empty when
// it is not set. On Windows it is read through the wide functions, so that a value the ANSI code
// page cannot hold (a user folder "C:\users\Łukasz Gábor" or "C:\users\陳") comes whole.
std::string EnvironmentVariable(const char* name);

} // namespace optswitch
