// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch::files {

// Gives a new file every extended attribute of the file it replaces, its access control list
// (system.posix_acl_access) included, and takes off those it was given at its creation that the
// old file lacks (an ACL inherited from the folder's default one). False with the reason when the
// new file refuses an attribute the old file has: the save must then keep the old file. A file
// system that holds no attributes at all, for a file that had none, is no failure.
// On Windows the replacement takes the old file's access rights in ReplaceFileW (PutInPlace), so
// this does nothing there.
bool GiveExtendedAttributes(int descriptor, const std::string& replaced, std::string& reason);

} // namespace optswitch::files
