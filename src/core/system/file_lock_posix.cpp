// SPDX-License-Identifier: MIT
#include "core/system/file_lock_attempt.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace optswitch {

namespace {

// Whether `path` still names the file open on `descriptor`.
bool StillNamed(int descriptor, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    // Both calls must succeed and give the same device and inode; any failure counts as "not
    // named".
    return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

} // namespace

namespace files {

TryLockResult TryLock(std::FILE* file, const std::string& path)
{
    const int descriptor = fileno(file);
    // The lock attempt does not wait. After it succeeds, the name is checked again, because a save
    // may have renamed another file over the path between the open and the lock.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return StillNamed(descriptor, path) ? TryLockResult::Locked : TryLockResult::Replaced;
    // EWOULDBLOCK or EINTR is Busy, so the caller tries again; any other error is taken to mean
    // the file system has no locks.
    return errno == EWOULDBLOCK || errno == EINTR ? TryLockResult::Busy : TryLockResult::NoLocks;
}

// The flock lasts as long as the descriptor stays open, which is what IsAbandoned tests; its
// result is not checked.
void MarkInUse(int descriptor)
{
    ::flock(descriptor, LOCK_EX | LOCK_NB);
}

bool IsAbandoned(const std::string& path)
{
    // O_NOFOLLOW keeps a symlink from being opened, and O_NONBLOCK keeps a FIFO from blocking.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat info {};
    // The file counts as abandoned only when it is a regular file and its lock is free, meaning no
    // writer holds it via MarkInUse; the close that follows releases the lock taken here.
    const bool abandoned = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return abandoned;
}

} // namespace files

} // namespace optswitch
