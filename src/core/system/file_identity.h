// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace optswitch {

// Which file a path leads to, whatever name it is reached by: the device (volume) and the file's
// number on it (inode, file index). Every hard link, every spelling of the path and every
// symlinked folder on the way give the same identity.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long index = 0;

    bool operator==(const FileIdentity& other) const = default;
};

// The identity of the file at `path`, symlinks followed; exists is false when there is none.
FileIdentity IdentityOf(const std::string& path);

} // namespace optswitch
