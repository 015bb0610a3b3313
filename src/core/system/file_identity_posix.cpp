// SPDX-License-Identifier: MIT
#include "core/system/file_identity.h"

#include <sys/stat.h>

namespace optswitch {

FileIdentity IdentityOf(const std::string& path)
{
    struct stat info {};
    FileIdentity identity;
    // stat follows symlinks, so a link and its target give the same device and inode; a failure
    // leaves exists false.
    if (stat(path.c_str(), &info) != 0)
        return identity;
    identity.exists = true;
    identity.device = static_cast<unsigned long long>(info.st_dev);
    identity.index = static_cast<unsigned long long>(info.st_ino);
    return identity;
}

} // namespace optswitch
