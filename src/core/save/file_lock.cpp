// SPDX-License-Identifier: MIT
#include "core/save/file_lock.h"

#include "core/save/save_progress.h"
#include "core/errors.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace optswitch {

FileLock::FileLock(const std::string& path, SaveObserver& observer, files::System& system, std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto deadline = start + patience;
    std::string progress; // how far the holder's save had come at the last look
    bool told = false;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        std::string reason;
        // Closed on every way out of this attempt, an exception included, but the lock taken: an
        // open file left behind would keep a Windows file from being replaced by the next save.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(system.OpenForReading(path, reason), &std::fclose);
        if (!opened)
            ThrowOpenError(path, reason);
        switch (system.TryLock(opened.get(), path)) {
        case files::TryLockResult::Locked:
        case files::TryLockResult::NoLocks:
            // Without locks (some network and user-space file systems) the save goes on as
            // before, unserialised, rather than refuse every save there.
            file_ = opened.release();
            return;
        case files::TryLockResult::Busy:
        case files::TryLockResult::Replaced: // lock the file that the name leads to now
            break;
        }
        opened.reset(); // closing the file lets go of a lock taken on a replaced file
        const auto now = Clock::now();
        if (progress.empty())
            progress = SaveProgressMark(path, system);
        if (now >= deadline) {
            // A holder that is still writing (a large file takes a while) is waited for; one that
            // wrote nothing for the whole patience is stopped or hung.
            std::string mark = SaveProgressMark(path, system);
            if (mark == progress)
                ThrowCreateError(path, "Another program is saving this file");
            progress = std::move(mark);
            deadline = now + patience;
        }
        if (!told && now - start >= std::chrono::seconds(1)) {
            observer.Notice("Waiting for another program to finish saving \"" + path + "\" ...");
            told = true;
        }
        observer.Waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - start));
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

} // namespace optswitch
