// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Which file a path names on its volume (the device and inode on POSIX, the volume serial number
// and file index on Windows): a file replaced by another gets a new identity, one written in place
// keeps it.
std::string FileIdentity(const std::string& path);
