// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

// The system's half of the save lock (FileLock): one try at the lock of a file that is open, and no
// waiting. The waiting, with its patience, notice and back-off, is the same on every system and is
// written once, in FileLock.
namespace optswitch::files {

enum class TryLockResult {
    Locked,   // the lock is ours, and the path still names the file that was locked
    Busy,     // another program holds the lock
    Replaced, // the lock was taken, but a save has put another file under the path meanwhile
    NoLocks,  // the file system has no locks: saves there go unserialised
};

// Tries once to take the exclusive save lock of `file`, opened from `path`. Only Locked keeps the
// lock; after Replaced the caller closes the file, which lets go of it.
TryLockResult TryLock(std::FILE* file, const std::string& path);

// Marks a temporary file as being written by this process, for as long as its descriptor stays
// open, so that the leftover sweep of another save leaves it alone.
void MarkInUse(int descriptor);
// Whether the file at `path` is a leftover of a writer that is gone: no process has it marked.
bool IsAbandoned(const std::string& path);

} // namespace optswitch::files
