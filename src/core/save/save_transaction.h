// SPDX-License-Identifier: MIT
#pragma once

#include "core/save/file_lock.h"
#include "core/save/file_replacement.h"
#include "core/save_observer.h"
#include "core/system/system.h"

#include <memory>
#include <string>

namespace optswitch {

// One save of one file, from taking its lock to putting the new content in place.
//
// Calling sequence:
//     SaveTransaction save(path, observer);   // waits for the lock, puts back an interrupted save
//     LineReader reader(path, save.System()); // read the file as it is now, under the lock
//     save.Output().Write(...);               // the whole new content
//     save.Commit();                          // durable, then in place; or throws and changes nothing
// Restart() drops what was written so far and begins a new output (a second pass over the file).
// A transaction that is destroyed without Commit leaves the file exactly as it found it.
//
// The save's invariants, in the order of its steps (A: atomic replacement, the usual case;
// I: in place, for a file with several names or in a folder that takes no new file):
//  1. Lock. No two saves of one file by this program overlap: each reads what the previous one
//     left. A reader that finds a journal takes the lock before it rolls back, so it never rolls
//     back a live save.
//  2. Recover. A journal left by a save that was cut off is applied under the lock before the file
//     is read; after that the file holds its whole old content.
//  3. Write. The new content goes to a new file (A: a temporary file beside the target; I: a side
//     file). Until step 4 the target is untouched: a failure, a crash or a power loss here leaves
//     the old content under every name; the next save of the file sweeps the dead temporary file.
//  4. Commit.
//     A: the temporary file is synced, renamed over the target, and the folder is synced. A crash
//        before the rename leaves the old file; after it, the new one. A failed folder sync is
//        reported as a failed save (the rename may not survive a power loss).
//     I: a journal of the old content is written, synced and its folder synced; only then is the
//        target overwritten, cut to length and synced; then the journal is removed and its folder
//        synced. A crash at any point while the target may be torn leaves a durable journal, and
//        step 2 of the next save or read puts the old content back.
//  5. Signals. An interrupt or termination request is held back during the save: before the
//     commit the save is undone, during it the save finishes; then the process ends as asked.
class SaveTransaction {
public:
    // Steps 1 and 2. Throws the open error when the file cannot be opened, the create error when
    // another program holds its lock without progress for the whole patience.
    explicit SaveTransaction(const std::string& path, SaveObserver& observer = NoticesToStandardError(),
        files::System& system = files::System::Native());
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    const std::string& Path() const { return path_; }
    files::System& System() { return system_; }

    // Step 3: the new content's writer, made on first use. Throws the create error when the file
    // cannot be replaced (a read-only file included).
    FileReplacement& Output();
    void Restart();
    // Step 4.
    void Commit();

private:
    std::string path_;
    files::System& system_;
    FileLock lock_;
    std::unique_ptr<FileReplacement> output_;
};

} // namespace optswitch
