// SPDX-License-Identifier: MIT
#include "file_identity.h"

#include <sys/stat.h>

std::string FileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}
