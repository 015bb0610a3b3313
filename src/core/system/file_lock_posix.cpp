// SPDX-License-Identifier: MIT
#include "core/save/file_lock.h"

#include "core/save/save_notice.h"
#include "core/save/save_progress.h"
#include "core/system/errors.h"
#include "core/system/file_system.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace optswitch {

namespace {

// Whether `path` still names the file open on `descriptor`.
bool StillNamed(int descriptor, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto deadline = start + patience;
    std::string progress; // how far the holder's save had come when the wait began
    bool told = false;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        std::string reason;
        file_ = files::OpenForReading(path, reason);
        if (!file_)
            ThrowOpenError(path, reason);
        const int descriptor = fileno(file_);
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(descriptor, path))
                return;
            // A save replaced the file while we waited: lock the file that the name leads to now.
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without locks (some network and user-space ones): save as before,
            // unserialised, rather than refuse every save there.
            return;
        }
        std::fclose(file_);
        file_ = nullptr;
        const auto now = Clock::now();
        if (progress.empty())
            progress = SaveProgressMark(path);
        if (now >= deadline) {
            // A holder that is still writing (a large file takes a while) is waited for; one that
            // wrote nothing for the whole patience is stopped or hung.
            std::string mark = SaveProgressMark(path);
            if (mark == progress)
                ThrowCreateError(path, "Another program is saving this file");
            progress = std::move(mark);
            deadline = now + patience;
        }
        if (!told && now - start >= std::chrono::seconds(1)) {
            SaveNotice("Waiting for another program to finish saving \"" + path + "\" ...");
            told = true;
        }
        LockWaiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - start));
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock()
{
    // Closing the file lets go of the lock.
    if (file_)
        std::fclose(file_);
}

namespace files {

void MarkInUse(int descriptor)
{
    ::flock(descriptor, LOCK_EX | LOCK_NB);
}

bool IsAbandoned(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat info {};
    const bool abandoned = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return abandoned;
}

} // namespace files

} // namespace optswitch
