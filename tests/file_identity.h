// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Which file a path names on its volume (the device and inode on POSIX, the volume serial number
// and file index on Windows): a file replaced by another gets a new identity, one written in place
// keeps it.
std::string FileIdentity(const std::string& path);

// The file's modification time to the finest unit the system keeps, as text; "none" when absent.
std::string ModificationStamp(const std::string& path);
// Sets the file's modification time to a fixed moment in the past, so that a write in the same
// second as the test still shows.
void SetModificationStampToPast(const std::string& path);
