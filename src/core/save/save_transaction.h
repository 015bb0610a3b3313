// SPDX-License-Identifier: MIT
#pragma once

#include "core/file_fingerprint.h"
#include "core/save/file_lock.h"
#include "core/save/file_replacement.h"
#include "core/save_observer.h"
#include "core/system/system.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace optswitch {

// How long a file must be quiet before a save reads it, and how long a save waits for that.
struct SaveTiming {
    std::chrono::milliseconds quietPeriod {200};
    std::chrono::milliseconds patience {5000};
};

// The timing of a save that is given none: SaveTiming's own, unless the program sets another for
// all of its saves (the unit test programs, which write a file and save it at once by the thousand,
// take no quiet period; the programs and their end-to-end tests keep it).
SaveTiming DefaultSaveTiming();
void SetDefaultSaveTiming(const SaveTiming& timing);

// One save of one file, from taking its lock to putting the new content in place.
//
// Calling sequence:
//     SaveTransaction save(path, observer);   // waits for the lock, puts back an interrupted save
//     save.Save([&] {                         // as often as the file moves under the read
//         LineReader reader(path, save.System()); // read the file as it is now, under the lock
//         save.Output().Write(...);           // the whole new content
//         return true;                        // false: nothing to write
//     });                                     // durable, then in place; or throws and changes nothing
// Output() and Commit() without Save() are the same with a single attempt: a file that moved
// under the read fails the commit. Restart() drops what was written so far and begins a new
// output (a second pass over the file). A transaction that is destroyed without a commit leaves
// the file exactly as it found it.
//
// The save's invariants, in the order of its steps (A: atomic replacement, the usual case;
// I: in place, for a file with several names or in a folder that takes no new file):
//  1. Lock. No two saves of one file by this program overlap: each reads what the previous one
//     left. A reader that finds a journal takes the lock before it rolls back, so it never rolls
//     back a live save.
//  2. Recover. A journal left by a save that was cut off is applied under the lock before the file
//     is read; after that the file holds its whole old content.
//  3. Hold still. Other programs write the file without taking our lock. The file's fingerprint
//     (identity, size, write and status change times) is taken once it holds still: unchanged for
//     the quiet period (200 ms; 2 s for an empty file, the first step of most rewrites in place),
//     by its own times or, where they cannot tell (a clock ahead of ours), by watching it that
//     long. A writer that pauses between pieces of one write for less than that is waited out
//     instead of read half-way; one that pauses longer is not told from one that has finished.
//     Where the file system keeps times coarser than the quiet period (FAT: 2 s), a rewrite of
//     the same size within one step of its clock shows no change. The read and the merge follow.
//  4. Check. After the read, and again immediately before the rename (A) or the first in-place
//     write (I), the file must show the fingerprint taken in step 3. When it moved, nothing is
//     put in place and the save goes back to step 3 (to step 1 when the name now leads to another
//     file: its lock is taken). A read that saw the file change is never used. A file that does
//     not hold still within the patience (5 s) fails the save, unchanged by it. What stays open is
//     a write that begins between the last check and the rename: the time of two system calls.
//  5. Write. The new content goes to a new file (A: a temporary file beside the target; I: a side
//     file). Until step 6 the target is untouched: a failure, a crash or a power loss here leaves
//     the old content under every name; the next save of the file sweeps the dead temporary file.
//  6. Commit.
//     A: the temporary file is synced, renamed over the target, and the folder is synced. A crash
//        before the rename leaves the old file; after it, the new one. A failed folder sync is
//        reported as a failed save (the rename may not survive a power loss).
//     I: a journal of the old content is written, synced and its folder synced; only then is the
//        target overwritten, cut to length and synced; then the journal is removed and its folder
//        synced. A crash at any point while the target may be torn leaves a durable journal, and
//        step 2 of the next save or read puts the old content back.
//  7. Signals. An interrupt or termination request is held back during the save: before the
//     commit the save is undone, during it the save finishes; then the process ends as asked.
class SaveTransaction {
public:
    using Timing = SaveTiming;

    // Steps 1 to 3. Throws the open error when the file cannot be opened, the create error when
    // another program holds its lock without progress for the whole patience, or keeps changing
    // the file for that long.
    explicit SaveTransaction(const std::string& path, SaveObserver& observer = NoticesToStandardError(),
        files::System& system = files::System::Native(), Timing timing = DefaultSaveTiming());
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    const std::string& Path() const { return path_; }
    files::System& System() { return system_; }

    // Steps 3 to 6 until the new content is in place: `merge` reads the file and writes its new
    // content into Output(), returning whether there is anything to write. It runs again, from a
    // new output, each time the file moved under it. Throws what merge or the commit throw, and the
    // create error when the file does not hold still for the whole patience.
    void Save(const std::function<bool()>& merge);

    // Step 5: the new content's writer, made on first use. Throws the create error when the file
    // cannot be replaced (a read-only file included).
    FileReplacement& Output();
    void Restart();
    // Steps 4 and 6 once: throws the create error, and changes nothing, when the file moved.
    void Commit();

private:
    FileFingerprint HoldStill(std::chrono::steady_clock::time_point deadline);
    bool StillAsRead();
    // Whether the file under `at` is the one read; for a file a swap of names took out of its
    // place (`at` is not the file's path), its status change time, which the swap moved, is not asked.
    bool IsTheFileRead(const std::string& at);
    bool TryCommit(); // false when the file moved: nothing was put in place
    void Wait(std::chrono::steady_clock::time_point deadline);
    [[noreturn]] void ThrowKeepsChanging();

    std::string path_;
    files::System& system_;
    SaveObserver& observer_;
    Timing timing_;
    std::unique_ptr<FileLock> lock_;
    std::string target_;   // the file the path leads to, its symlinks followed
    FileFingerprint seen_; // the file as it held still before the read
    std::chrono::steady_clock::time_point waitStart_ {};
    bool toldWaiting_ = false;
    std::unique_ptr<FileReplacement> output_;
};

} // namespace optswitch
