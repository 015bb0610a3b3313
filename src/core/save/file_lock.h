// SPDX-License-Identifier: MIT
#pragma once

#include "core/save_observer.h"
#include "core/system/system.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace optswitch {

// An exclusive advisory lock on a file, taken by every save of it, so that saves of one file by
// several processes (two scripts, or a script and the window) follow one another: each reads the
// file as the previous save left it, and none removes another's temporary file.
//
// The lock is on the file itself, not on its folder: a folder cannot be locked on every system,
// and a folder without write permission (where the file is rewritten in place) must still work.
// A save replaces the file by a rename, so the name then belongs to a new file; a process that was
// waiting on the old file finds that the name no longer leads to the file it locked, lets go and
// locks the new one. The file is opened as it is read: without blocking, regular files only.
class FileLock {
public:
    static constexpr std::chrono::milliseconds DefaultPatience {5000};

    // Waits for the lock on the file that `path` names as long as the holder's save makes progress
    // (see SaveProgressMark), and up to `patience` past its last sign of progress. After a second it
    // tells the observer that it waits (a notice); all along it calls the observer's Waiting. Throws
    // the open error ("Cannot open file ...") when the file cannot be opened, and the create error
    // with the reason "Another program is saving this file" when the holder made no progress for
    // the whole patience.
    explicit FileLock(const std::string& path, SaveObserver& observer = NoticesToStandardError(),
        files::System& system = files::System::Native(), std::chrono::milliseconds patience = DefaultPatience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::FILE* file_ = nullptr;
};

} // namespace optswitch
