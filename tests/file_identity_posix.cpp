// SPDX-License-Identifier: MIT
#include "file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

// The device and inode joined by a colon. "none" covers every failed stat, whether the path is
// absent or cannot be reached.
std::string FileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string ModificationStamp(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    // The nanoseconds are not zero-padded, so the text only tells whether two stamps are equal,
    // not which one is later.
    return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

void SetModificationStampToPast(const std::string& path)
{
    const struct timespec times[2] = {{946782245, 0}, {946782245, 0}}; // 2000-01-02 03:04:05 UTC
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
